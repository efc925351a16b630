/*
 * Watches one GTK window's signals and turns them into window events for the host, with sizes and
 * positions multiplied by the widget's scale factor. connect_window_events keeps a WindowEvents
 * record on the window and passes its address to each window signal as user data. The two theme
 * handlers are connected on the global settings instead; they receive the window and look the
 * record up by events_key. The record holds the last size, position and scale reported, so
 * configure and scale notifications send only what changed. Focus, close and destroy are passed on
 * every time.
 */
#include "backend/gtk/window_events.hpp"

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_user_data.hpp"

namespace tenon::gtk {
namespace {

constexpr const char* events_key = "tenon-window-events";

// What one window last told the pages, so that a configure event that changes nothing stays quiet.
struct WindowEvents {
    GtkBackend* backend;
    std::string label;
    // Size and position start as default-constructed values, so the first configure event normally
    // reports both a resize and a move.
    PhysicalSize size;
    PhysicalPosition position;
    // Seeded with the widget's scale at connection, so on_scale_factor reports only a change from
    // that starting value.
    int scale = 1;
};

void report(WindowEvents& events, const WindowEvent& event) { events.backend->host().window_event(events.label, event); }

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto& events = user_data<WindowEvents>(data);
    at_boundary([&] {
        const int scale = gtk_widget_get_scale_factor(widget);
        // Widened to 64 bits before multiplying; an 800 by 600 event at scale 2 reports 1600 by
        // 1200.
        const PhysicalSize size{std::int64_t{event->width} * scale, std::int64_t{event->height} * scale};
        int x = 0;
        int y = 0;
        // The event's own coordinates may be relative to the window manager's frame.
        gdk_window_get_origin(event->window, &x, &y);
        const PhysicalPosition position{std::int64_t{x} * scale, std::int64_t{y} * scale};
        // Size and position are compared separately, so a drag that keeps the size sends only
        // WindowMoved.
        if (size != events.size) {
            events.size = size;
            report(events, WindowResized{size});
        }
        if (position != events.position) {
            events.position = position;
            report(events, WindowMoved{position});
        }
    });
    // FALSE lets GTK's own handlers go on processing the event.
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { report(user_data<WindowEvents>(data), WindowFocused{}); });
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { report(user_data<WindowEvents>(data), WindowBlurred{}); });
    return FALSE;
}

void on_scale_factor(GObject* object, GParamSpec*, gpointer data) {
    auto& events = user_data<WindowEvents>(data);
    at_boundary([&] {
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(object));
        if (scale == events.scale) return;
        events.scale = scale;
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(object), &width, &height);
        // The size sent is the window's current logical size at the new scale, so its physical
        // pixels change with the scale even when the window keeps its size.
        report(events, WindowScaleChanged{double(scale), {std::int64_t{width} * scale, std::int64_t{height} * scale}});
    });
}

void on_theme(GObject*, GParamSpec*, gpointer window) {
    // Here the user data is the window, not the record, because g_signal_connect_object ties the
    // connection's lifetime to that object; the record is found through events_key.
    auto& events = *kept_on_object<WindowEvents>(G_OBJECT(window), events_key);
    at_boundary([&] {
        // Either settings property sends the theme the backend now computes, even when it equals
        // the one reported before; an unknown label sends nothing.
        if (auto state = events.backend->window_state(events.label)) {
            report(events, WindowThemeChanged{state->theme});
        }
    });
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { report(user_data<WindowEvents>(data), WindowCloseRequested{}); });
    return FALSE;  // the window closes all the same
}

void on_destroy(GtkWidget*, gpointer data) {
    at_boundary([&] { report(user_data<WindowEvents>(data), WindowDestroyed{}); });
}

}  // namespace

void connect_window_events(GtkBackend& backend, WindowEntry& entry) {
    // The record goes with the window; so do the handlers below.
    WindowEvents* events = &keep_on_object(G_OBJECT(entry.window), events_key,
                                           WindowEvents{&backend, entry.label, {}, {},
                                                        gtk_widget_get_scale_factor(entry.window)});
    g_signal_connect(entry.window, "configure-event", G_CALLBACK(on_configure), events);
    g_signal_connect(entry.window, "focus-in-event", G_CALLBACK(on_focus_in), events);
    g_signal_connect(entry.window, "focus-out-event", G_CALLBACK(on_focus_out), events);
    g_signal_connect(entry.window, "notify::scale-factor", G_CALLBACK(on_scale_factor), events);
    g_signal_connect(entry.window, "delete-event", G_CALLBACK(on_delete), events);
    g_signal_connect(entry.window, "destroy", G_CALLBACK(on_destroy), events);
    GtkSettings* settings = gtk_settings_get_default();
    // The settings outlive the window: these handlers go when the window does.
    g_signal_connect_object(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), entry.window, GConnectFlags{});
    g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), entry.window,
                            GConnectFlags{});
}

}  // namespace tenon::gtk
