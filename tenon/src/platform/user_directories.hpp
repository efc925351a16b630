#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tenon::platform {

// The user's well-known folders, as the operating system names them (XDG base and user
// directories on Linux, known folders on Windows).
enum class UserDirectory {
    home, data, local_data, config, cache, documents, downloads, pictures, music, videos,
    desktop, templates, public_share, fonts, runtime, temporary, executable, resource,
};

// Absent when the system has no such folder (no runtime folder, say) or it cannot be found.
std::optional<std::filesystem::path> user_directory(UserDirectory which);

}  // namespace tenon::platform
