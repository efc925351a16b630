#pragma once

#include <nlohmann/json.hpp>

#include "core/backend.hpp"
#include "core/command_group.hpp"

namespace tenon {

// Queries of a window's state and of the monitors, and the title bar's maximise toggle; every
// answer is what the window system reports at the moment of asking.
CommandGroup window_commands();

// How answers spell sizes, positions and monitors.
nlohmann::json size_json(const PhysicalSize& size);
nlohmann::json position_json(const PhysicalPosition& position);
nlohmann::json monitor_json(const MonitorInfo& monitor);

}  // namespace tenon
