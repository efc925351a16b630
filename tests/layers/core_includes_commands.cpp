// The core knows no command group.
#include "core/runtime.hpp"
#include "commands/window_commands.hpp"
