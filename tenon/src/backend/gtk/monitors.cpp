/*
 * Describes GDK monitors in physical pixels for the backend's monitor queries. monitor_info turns
 * one GdkMonitor into a MonitorInfo by multiplying every geometry and work-area value by the
 * monitor's integer scale factor. The three GtkBackend queries pick monitors from the default
 * display and pass each one through monitor_info with its display index. Each query yields an
 * empty result when there is no default display.
 */
#include "backend/gtk/monitors.hpp"

#include <string>

#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {
namespace {

// Widens to 64 bits before multiplying, so a large coordinate times the scale cannot overflow int;
// 1920 at scale 2 gives 3840.
std::int64_t physical(int pixels, int scale) { return std::int64_t{pixels} * scale; }

int index_of(GdkDisplay* display, GdkMonitor* monitor) {
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        if (gdk_display_get_monitor(display, i) == monitor) return i;
    }
    // An unknown monitor gets index 0, the same as the first monitor, so its fallback name would
    // read "Monitor 1".
    return 0;
}

}  // namespace

MonitorInfo monitor_info(GdkMonitor* monitor, int index) {
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    // GTK 3 knows no connector names; the model is what the monitor calls itself.
    const char* model = gdk_monitor_get_model(monitor);
    MonitorInfo info;
    // The fallback counts from one, so index 0 becomes "Monitor 1" and matches what monitors()
    // names the same monitor.
    info.name = model != nullptr && *model != '\0' ? model : "Monitor " + std::to_string(index + 1);
    info.size = {physical(area.width, scale), physical(area.height, scale)};
    info.position = {physical(area.x, scale), physical(area.y, scale)};
    // The work area is the part of the monitor not taken by panels and docks, scaled like the full
    // geometry.
    info.work_size = {physical(work.width, scale), physical(work.height, scale)};
    info.work_position = {physical(work.x, scale), physical(work.y, scale)};
    info.scale_factor = scale;
    return info;
}

std::vector<MonitorInfo> GtkBackend::monitors() {
    GdkDisplay* display = gdk_display_get_default();
    std::vector<MonitorInfo> found;
    if (display == nullptr) return found;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) found.push_back(monitor_info(gdk_display_get_monitor(display, i), i));
    return found;
}

std::optional<MonitorInfo> GtkBackend::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // X servers without RandR output priorities name no primary; the first one then is.
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return std::nullopt;
    // The index is looked up again so that a nameless primary monitor gets the same fallback name
    // as in monitors().
    return monitor_info(monitor, index_of(display, monitor));
}

std::optional<MonitorInfo> GtkBackend::monitor_at(PhysicalPosition point) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return std::nullopt;
    const int count = gdk_display_get_n_monitors(display);
    // gdk_display_get_monitor_at_point falls back to the nearest monitor; a point off every
    // screen has none.
    for (int i = 0; i < count; ++i) {
        const MonitorInfo info = monitor_info(gdk_display_get_monitor(display, i), i);
        // Bounds are half-open, so a point at x = position.x + width belongs to the monitor on the
        // right, not this one. The point is compared in physical pixels.
        if (point.x >= info.position.x && point.x < info.position.x + info.size.width &&
            point.y >= info.position.y && point.y < info.position.y + info.size.height) {
            return info;
        }
    }
    return std::nullopt;
}

}  // namespace tenon::gtk
