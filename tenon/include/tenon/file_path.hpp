#pragma once

#include <filesystem>
#include <string_view>

namespace tenon {

// A file-system path from UTF-8 text.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace tenon
