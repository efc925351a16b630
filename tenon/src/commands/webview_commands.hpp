#pragma once

#include "core/command_group.hpp"

namespace tenon {

// The web views there are, where each sits inside its window, and the web inspector.
CommandGroup webview_commands();

}  // namespace tenon
