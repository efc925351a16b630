#pragma once

#include "core/command_registry.hpp"

namespace tenon {

// Tenon's built-in command groups, in this order: path, event, window, webview, app, resources,
// image, menu.
void register_builtin_groups(CommandRegistry& registry);

}  // namespace tenon
