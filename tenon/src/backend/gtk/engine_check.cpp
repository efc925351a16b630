/*
 * Opens the GTK display, then checks that both WebKit helper programs exist in the
 * TENON_WEBKIT_EXEC_DIR folder. The first failure comes back as text for the user; success is an
 * empty expected.
 */
#include "backend/gtk/engine_check.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

namespace tenon::gtk {

std::expected<void, std::string> open_display_and_engine() {
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected(std::string(
            "Could not open a display. Tenon needs a graphical session (DISPLAY or WAYLAND_DISPLAY)."));
    }
    // WebKit starts its web and network processes from here; without them no page can load.
    const std::filesystem::path helpers = TENON_WEBKIT_EXEC_DIR;
    for (const char* helper : {"WebKitWebProcess", "WebKitNetworkProcess"}) {
        std::error_code error;
        // A filesystem error, such as a folder that cannot be read, also counts as missing,
        // because this overload of exists returns false instead of throwing.
        if (!std::filesystem::exists(helpers / helper, error)) {
            return std::unexpected("Could not find the WebKitGTK web engine: " + (helpers / helper).string() +
                                   " is missing. Install the libwebkit2gtk-4.1-0 package.");
        }
    }
    return {};
}

}  // namespace tenon::gtk
