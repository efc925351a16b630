/*
 * Declares the function that builds the command group for menus.
 */
#pragma once

#include "core/command_group.hpp"

namespace tenon {

CommandGroup menu_commands();

}  // namespace tenon
