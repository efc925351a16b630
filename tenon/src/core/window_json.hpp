#pragma once

#include <nlohmann/json.hpp>

#include "core/backend.hpp"

namespace tenon {

// How the pages see sizes, positions, monitors and themes, in answers and in events alike.
nlohmann::json size_json(const PhysicalSize& size);
nlohmann::json position_json(const PhysicalPosition& position);
nlohmann::json monitor_json(const MonitorInfo& monitor);
nlohmann::json theme_json(Theme theme);

}  // namespace tenon
