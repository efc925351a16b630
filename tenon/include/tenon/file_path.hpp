#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tenon {

// A file-system path from UTF-8 text.
std::filesystem::path path_from_text(std::string_view text);
// A file-system path as UTF-8 text.
std::string path_text(const std::filesystem::path& path);

}  // namespace tenon
