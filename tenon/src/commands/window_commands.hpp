#pragma once

#include "core/command_group.hpp"

namespace tenon {

// Queries of a window's state and of the monitors, and the title bar's maximise toggle; every
// answer is what the window system reports at the moment of asking.
CommandGroup window_commands();

}  // namespace tenon
