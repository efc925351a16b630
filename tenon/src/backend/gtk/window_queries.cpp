// What the window system says about a window right now, and the two toggles the page may ask for.

#include <algorithm>
#include <string_view>

#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/monitors.hpp"

namespace tenon::gtk {
namespace {

// The defaults allow everything, so an absent or unreadable list restricts nothing; window_state
// applies the three flags only when known is set.
struct AllowedActions {
    bool known = false;  // whether a window manager told us at all
    bool maximize = true;
    bool minimize = true;
    bool close = true;
};

// The window manager lists what the user may do with the window in _NET_WM_ALLOWED_ACTIONS;
// that is where the functions the shell switched off at realisation show.
AllowedActions allowed_actions(GdkWindow* window) {
    AllowedActions allowed;
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    // Reads the ATOM-typed property from its start without deleting it; found is false when the
    // window has no such property.
    const bool found = gdk_property_get(window, gdk_atom_intern_static_string("_NET_WM_ALLOWED_ACTIONS"),
                                        gdk_atom_intern_static_string("ATOM"), 0, 1024, FALSE, &type, &format,
                                        &length, &data);
    // Wrapped before the first return, so the buffer has the same owner on every path out of the
    // function.
    GlibOwned<gchar> owned(reinterpret_cast<gchar*>(data));
    if (!found || data == nullptr) {
        return allowed;
    }
    // GDK hands ATOM lists over as GdkAtom values.
    const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
    // length is in bytes; with 8-byte GdkAtom values, 24 bytes give 3 atoms.
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(GdkAtom);
    auto has = [&](const char* name) {
        const GdkAtom wanted = gdk_atom_intern_static_string(name);
        return std::find(atoms, atoms + count, wanted) != atoms + count;
    };
    allowed.known = true;
    // Listing either maximize direction counts as maximizable.
    allowed.maximize = has("_NET_WM_ACTION_MAXIMIZE_HORZ") || has("_NET_WM_ACTION_MAXIMIZE_VERT");
    allowed.minimize = has("_NET_WM_ACTION_MINIMIZE");
    allowed.close = has("_NET_WM_ACTION_CLOSE");
    return allowed;
}

Theme current_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
    GlibOwned<gchar> owned(theme_name);
    // A missing theme name counts as empty, which matches no dark suffix.
    const std::string_view name = theme_name != nullptr ? theme_name : "";
    // Dark variants are named "Adwaita-dark", or "Adwaita:dark" through GTK_THEME.
    const bool dark_theme = name.ends_with("-dark") || name.ends_with(":dark");
    // The application's dark preference wins over the theme name: "Adwaita" with prefer-dark set
    // is still dark.
    return prefer_dark || dark_theme ? Theme::dark : Theme::light;
}

// Converts logical to physical pixels, widening first so large coordinates at high scales cannot
// overflow int; 3000 at scale 2 gives 6000.
std::int64_t physical(int pixels, int scale) { return std::int64_t{pixels} * scale; }

}  // namespace

std::optional<WindowState> GtkBackend::window_state(std::string_view label) {
    WindowEntry* entry = find_window(label);
    // Unknown labels give no state rather than an empty one.
    if (entry == nullptr) return std::nullopt;
    GtkWindow* window = GTK_WINDOW(entry->window);
    GdkWindow* surface = gtk_widget_get_window(entry->window);  // none before realisation
    const int scale = gtk_widget_get_scale_factor(entry->window);

    WindowState state;
    state.scale_factor = scale;
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    state.inner_size = {physical(width, scale), physical(height, scale)};
    // Stays equal to the inner size when the window is not realised, since there are no frame
    // extents to read then.
    state.outer_size = state.inner_size;
    state.focused = gtk_window_is_active(window);
    state.decorated = gtk_window_get_decorated(window);
    state.resizable = gtk_window_get_resizable(window);
    state.closable = gtk_window_get_deletable(window);
    // These start from the GTK flags. The window manager's allowed actions below can only narrow
    // maximizable and closable, while they replace minimizable outright.
    state.maximizable = state.resizable;
    state.minimizable = true;
    state.visible = gtk_widget_get_visible(entry->window);
    state.enabled = gtk_widget_get_sensitive(entry->window);
    const char* title = gtk_window_get_title(window);
    state.title = title != nullptr ? title : "";
    state.theme = current_theme();

    // Without a surface, position, frame, state flags and monitor keep WindowState's own initial
    // values.
    if (surface != nullptr) {
        int x = 0;
        int y = 0;
        gdk_window_get_origin(surface, &x, &y);
        state.inner_position = {physical(x, scale), physical(y, scale)};
        GdkRectangle frame{};
        gdk_window_get_frame_extents(surface, &frame);
        // The frame extents include the window manager's decorations, so the outer position and
        // size can differ from the client area's origin and size.
        state.outer_position = {physical(frame.x, scale), physical(frame.y, scale)};
        state.outer_size = {physical(frame.width, scale), physical(frame.height, scale)};
        const GdkWindowState flags = gdk_window_get_state(surface);
        state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
        state.maximized = (flags & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        state.always_on_top = (flags & GDK_WINDOW_STATE_ABOVE) != 0;
        if (const AllowedActions allowed = allowed_actions(surface); allowed.known) {
            state.maximizable = state.maximizable && allowed.maximize;
            state.minimizable = allowed.minimize;
            state.closable = state.closable && allowed.close;
        }
        GdkDisplay* display = gdk_window_get_display(surface);
        // GDK returns the monitor object but not its index. The loop finds the index by comparing
        // each monitor of the display, and it would stop at the monitor count if none matched.
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, surface)) {
            int index = 0;
            while (index < gdk_display_get_n_monitors(display) && gdk_display_get_monitor(display, index) != monitor) {
                ++index;
            }
            state.monitor = monitor_info(monitor, index);
        }
    }
    return state;
}

std::optional<WebviewBounds> GtkBackend::webview_bounds(std::string_view label) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return std::nullopt;
    GtkWidget* view = GTK_WIDGET(entry->view);
    const int scale = gtk_widget_get_scale_factor(view);
    int x = 0;
    int y = 0;
    // Where the view sits in the window's client area; a window menu pushes it down.
    if (!gtk_widget_translate_coordinates(view, entry->window, 0, 0, &x, &y)) x = y = 0;
    // The allocated size is logical; at scale 2, an allocation of 400 by 300 reports 800 by 600.
    return WebviewBounds{{physical(x, scale), physical(y, scale)},
                         {physical(gtk_widget_get_allocated_width(view), scale),
                          physical(gtk_widget_get_allocated_height(view), scale)}};
}

std::optional<PhysicalPosition> GtkBackend::cursor_position() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::nullopt;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return std::nullopt;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // The pointer's scale comes from the monitor under it, falling back to 1 when GDK finds none
    // there.
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{physical(x, scale), physical(y, scale)};
}

void GtkBackend::toggle_maximize(std::string_view label) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return;
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    // A window with no surface yet counts as not maximized, so the toggle asks for maximization.
    const bool maximized = surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (maximized) {
        gtk_window_unmaximize(GTK_WINDOW(entry->window));
    } else {
        gtk_window_maximize(GTK_WINDOW(entry->window));
    }
}

bool GtkBackend::toggle_devtools(std::string_view label) {
    WebKitWebView* view = web_view(label);
    if (view == nullptr) return false;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // With developer extras off, the inspector is left alone and the caller learns that nothing
    // was toggled.
    if (!webkit_settings_get_enable_developer_extras(settings)) return false;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // The inspector has a view of its own only while it is open.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    // True means the inspector was opened or closed, not that it is now open.
    return true;
}

}  // namespace tenon::gtk
