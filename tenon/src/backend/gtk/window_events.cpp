#include "backend/gtk/window_events.hpp"

#include <nlohmann/json.hpp>

#include "backend/gtk/boundary.hpp"
#include "core/event_hub.hpp"
#include "core/runtime.hpp"
#include "core/window_event_names.hpp"

namespace tenon::gtk {
namespace {

using nlohmann::json;

constexpr const char* events_key = "tenon-window-events";

// What one window last told the pages, so that a configure event that changes nothing stays quiet.
struct WindowEvents {
    GtkBackend* backend;
    std::string label;
    PhysicalSize size;
    PhysicalPosition position;
    int scale = 1;
};

void emit(WindowEvents& events, std::string_view name, const json& payload) {
    auto deliveries = events.backend->runtime().events().emit_to(EventTarget::of_label(events.label), name, payload);
    for (EventDelivery& delivery : deliveries) events.backend->evaluate_script(delivery.webview, std::move(delivery.script));
}

json size_payload(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto& events = *static_cast<WindowEvents*>(data);
    at_boundary([&] {
        const int scale = gtk_widget_get_scale_factor(widget);
        const PhysicalSize size{std::int64_t{event->width} * scale, std::int64_t{event->height} * scale};
        int x = 0;
        int y = 0;
        // The event's own coordinates may be relative to the window manager's frame.
        gdk_window_get_origin(event->window, &x, &y);
        const PhysicalPosition position{std::int64_t{x} * scale, std::int64_t{y} * scale};
        if (size != events.size) {
            events.size = size;
            emit(events, window_event::resized, size_payload(size));
        }
        if (position != events.position) {
            events.position = position;
            emit(events, window_event::moved, {{"x", position.x}, {"y", position.y}});
        }
    });
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { emit(*static_cast<WindowEvents*>(data), window_event::focused, nullptr); });
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { emit(*static_cast<WindowEvents*>(data), window_event::blurred, nullptr); });
    return FALSE;
}

void on_scale_factor(GObject* object, GParamSpec*, gpointer data) {
    auto& events = *static_cast<WindowEvents*>(data);
    at_boundary([&] {
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(object));
        if (scale == events.scale) return;
        events.scale = scale;
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(object), &width, &height);
        emit(events, window_event::scale_changed,
             {{"scaleFactor", scale}, {"size", size_payload({std::int64_t{width} * scale, std::int64_t{height} * scale})}});
    });
}

void on_theme(GObject*, GParamSpec*, gpointer window) {
    auto& events = *static_cast<WindowEvents*>(g_object_get_data(G_OBJECT(window), events_key));
    at_boundary([&] {
        if (auto state = events.backend->window_state(events.label)) {
            emit(events, window_event::theme_changed, state->theme == Theme::dark ? "dark" : "light");
        }
    });
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    at_boundary([&] { emit(*static_cast<WindowEvents*>(data), window_event::close_requested, nullptr); });
    return FALSE;  // the window closes all the same
}

void on_destroy(GtkWidget*, gpointer data) {
    at_boundary([&] { emit(*static_cast<WindowEvents*>(data), window_event::destroyed, nullptr); });
}

void free_events(gpointer data) { delete static_cast<WindowEvents*>(data); }

}  // namespace

void connect_window_events(GtkBackend& backend, WindowEntry& entry) {
    auto* events = new WindowEvents{&backend, entry.label, {}, {}, gtk_widget_get_scale_factor(entry.window)};
    // The record goes with the window; so do the handlers below.
    g_object_set_data_full(G_OBJECT(entry.window), events_key, events, free_events);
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
