#pragma once

#include "core/command_group.hpp"

namespace tenon {

// Lets the page release the objects of the resource table that it holds.
CommandGroup resources_commands();

}  // namespace tenon
