#include "tenon/file_path.hpp"

#include <string>

namespace tenon {

// Going through char8_t makes the path decode the text as UTF-8 on every platform, where a
// plain char string would be read in the system's narrow encoding.
std::filesystem::path path_from_text(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tenon
