#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

#include "backend/gtk/gobject_ref.hpp"

namespace tenon::gtk {

class GtkBackend;

// Where the web engine keeps a profile: data (cookies, storage) and cache.
struct ProfileFolders {
    std::filesystem::path data;
    std::filesystem::path cache;
};

// The shell's default profile: a folder named after the bundle identifier under the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share) and likewise under the cache folder.
std::optional<ProfileFolders> default_profile_folders(std::string_view identifier);

// A web context over the profile (an ephemeral one when there is none), with the bridge's
// scheme registered.
GObjectRef<WebKitWebContext> new_web_context(const std::optional<ProfileFolders>& profile, GtkBackend& backend);

}  // namespace tenon::gtk
