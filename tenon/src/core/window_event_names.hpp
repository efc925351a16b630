#pragma once

#include <string_view>

// What pages hear about their window. The names are part of the page API: a backend sends
// these and never spells one of its own.
namespace tenon::window_event {

inline constexpr std::string_view resized = "window:resized";                  // {width, height}
inline constexpr std::string_view moved = "window:moved";                      // {x, y}
inline constexpr std::string_view focused = "window:focused";                  // null
inline constexpr std::string_view blurred = "window:blurred";                  // null
inline constexpr std::string_view scale_changed = "window:scale-changed";      // {scaleFactor, size}
inline constexpr std::string_view theme_changed = "window:theme-changed";      // "light" or "dark"
inline constexpr std::string_view close_requested = "window:close-requested";  // null
inline constexpr std::string_view destroyed = "window:destroyed";              // null

}  // namespace tenon::window_event
