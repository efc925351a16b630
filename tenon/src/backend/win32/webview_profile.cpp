/*
 * Joins the bundle identifier, taken as a path, onto the user's local data folder, and returns
 * nothing when that folder is unknown.
 */
#include "backend/win32/webview_profile.hpp"

#include "platform/user_directories.hpp"
#include "tenon/file_path.hpp"

namespace tenon::win32 {

std::optional<std::filesystem::path> webview_profile_folder(std::string_view identifier) {
    auto local = platform::user_directory(platform::UserDirectory::local_data);
    if (!local) return std::nullopt;
    return *local / path_from_text(identifier);
}

}  // namespace tenon::win32
