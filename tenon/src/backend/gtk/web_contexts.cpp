/*
 * Makes WebKit web contexts for the backend. default_profile_folders places a profile under the
 * user's data and cache folders, named by the identifier. new_web_context builds a context over a
 * persistent or ephemeral data manager, marks the bridge scheme as secure and CORS-enabled, and
 * attaches the scheme transport and download handling to it.
 */
#include "backend/gtk/web_contexts.hpp"

#include <glib/gstdio.h>

#include "backend/gtk/downloads.hpp"
#include "backend/gtk/transports.hpp"
#include "platform/user_directories.hpp"

namespace tenon::gtk {

std::optional<ProfileFolders> default_profile_folders(std::string_view identifier) {
    auto data = platform::user_directory(platform::UserDirectory::data);
    auto cache = platform::user_directory(platform::UserDirectory::cache);
    // If either user folder cannot be found, there is no profile, and new_web_context then makes
    // an ephemeral context.
    if (!data || !cache) return std::nullopt;
    return ProfileFolders{*data / identifier, *cache / identifier};
}

GObjectRef<WebKitWebContext> new_web_context(const std::optional<ProfileFolders>& profile, GtkBackend& backend) {
    GObjectRef<WebKitWebsiteDataManager> manager;
    if (profile) {
        // Made now, private to the user, so that the profile is where it should be from the start.
        g_mkdir_with_parents(profile->data.c_str(), 0700);
        g_mkdir_with_parents(profile->cache.c_str(), 0700);
        manager = GObjectRef<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
            g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", profile->data.c_str(),
                         "base-cache-directory", profile->cache.c_str(), nullptr)));
    } else {
        // Nothing is written to disk in this case: cookies and storage last only as long as the
        // context.
        manager = GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
    }
    auto context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    // Marking the scheme as secure and CORS-enabled lets pages POST cross-origin to it with the
    // call header. The headers that respond in the scheme transport sends depend on this.
    webkit_security_manager_register_uri_scheme_as_secure(security, bridge_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, bridge_scheme);
    register_scheme_transport(context.get(), backend);
    handle_downloads(context.get(), backend);
    return context;
}

}  // namespace tenon::gtk
