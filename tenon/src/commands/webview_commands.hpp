#pragma once

#include "core/command_group.hpp"

namespace tenon {

// "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools".
CommandGroup webview_commands();

}  // namespace tenon
