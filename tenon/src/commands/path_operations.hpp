#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "tenon/file_path.hpp"

namespace tenon {

// Lexical path work for the path commands: nothing here looks at the file system.
// Texts are UTF-8 on every platform. On Windows both "/" and "\\" separate, a drive ("C:") or a
// share ("\\\\server\\share") stays whole, and built paths use "\\".

// The last component, as POSIX basename(1): trailing separators do not count, "/" stays "/".
// `suffix` is stripped when the name ends with it and is more than it.
std::string path_basename(std::string_view path, std::string_view suffix = {});
// All but the last component, as POSIX dirname(1): "." for a bare name, "/" for the root.
std::string path_dirname(std::string_view path);
// What follows the last "." of the last component, without the dot; "" for "a", ".profile", "a.".
std::string path_extname(std::string_view path);
// Joined in order (a part that is absolute starts over), empty parts skipped, then normalised.
std::string path_join(std::span<const std::string> parts);
// "." and ".." folded away lexically; "" becomes ".".
std::string path_normalize(std::string_view path);
// `parts` joined onto `from` and normalised, without a trailing separator.
std::string path_resolve(std::span<const std::string> parts, const std::filesystem::path& from);
// `relative` below `base`; an absolute path, or one that climbs out of `base` with "..", is
// an error rather than a path elsewhere.
[[nodiscard]] std::expected<std::filesystem::path, std::string> path_below(const std::filesystem::path& base,
                                                             std::string_view relative);


}  // namespace tenon
