/*
 * Converts backend geometry, monitor details and themes into the JSON shapes pages receive, with
 * camelCase keys such as workArea and scaleFactor, nesting size and position objects.
 */
#include "core/window_json.hpp"

namespace tenon {

using nlohmann::json;

json size_json(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

json position_json(const PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }

json monitor_json(const MonitorInfo& monitor) {
    return {{"name", monitor.name},
            {"size", size_json(monitor.size)},
            {"position", position_json(monitor.position)},
            {"workArea", {{"size", size_json(monitor.work_size)}, {"position", position_json(monitor.work_position)}}},
            {"scaleFactor", monitor.scale_factor}};
}

// Any theme other than dark is reported as "light".
json theme_json(Theme theme) { return theme == Theme::dark ? "dark" : "light"; }

}  // namespace tenon
