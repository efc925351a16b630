#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tenon {

// What a download is called when its suggested name leaves nothing usable.
inline constexpr std::string_view fallback_download_name = "download";

// The longest safe name, in bytes: room is left for " (9999)" and the web engine's
// ".wkdownload" beside it within the 255 bytes a file name may have.
inline constexpr std::size_t longest_download_name = 200;

// `suggested` (from the server or the page) as a plain file name of the download folder:
// separators, their look-alikes and invisible characters (code_point_tables.hpp) and stray
// bytes become "_", leading dots and spaces and trailing
// dots and spaces go, an overlong name is shortened keeping its extension, and an empty
// result is the fallback name.
std::string safe_download_name(std::string_view suggested);

// The name's `number`-th alternative: "name.ext" for 0, "name (1).ext" for 1, and so on.
std::string numbered_download_name(std::string_view safe_name, std::size_t number);

// The first of the name's alternatives that `claim` takes (it creates the file exclusively
// and answers whether that worked), trying at most `attempts` of them.
std::optional<std::string> claim_free_download_name(std::string_view safe_name,
                                                    const std::function<bool(const std::string&)>& claim,
                                                    std::size_t attempts = 10000);

}  // namespace tenon
