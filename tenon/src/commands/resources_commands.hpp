#pragma once

#include "core/command_group.hpp"

namespace tenon {

// "close": releases one object of the resource table.
CommandGroup resources_commands();

}  // namespace tenon
