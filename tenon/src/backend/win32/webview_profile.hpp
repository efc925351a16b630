#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tenon::win32 {

// Where the web engine keeps the application's profile: the user's local application-data
// folder, in a folder named after the bundle identifier.
std::optional<std::filesystem::path> webview_profile_folder(std::string_view identifier);

}  // namespace tenon::win32
