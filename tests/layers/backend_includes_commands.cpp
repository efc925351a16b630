// The GTK backend may use the core, never the command groups.
#include "core/backend.hpp"
#include "commands/window_commands.hpp"
