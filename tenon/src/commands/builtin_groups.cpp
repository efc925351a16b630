/*
 * Adds each built-in command group to the registry, one add call per group, in the fixed order the
 * header lists.
 */
#include "commands/builtin_groups.hpp"

#include "commands/app_commands.hpp"
#include "commands/event_commands.hpp"
#include "commands/image_commands.hpp"
#include "commands/menu_commands.hpp"
#include "commands/path_commands.hpp"
#include "commands/resources_commands.hpp"
#include "commands/webview_commands.hpp"
#include "commands/window_commands.hpp"

namespace tenon {

void register_builtin_groups(CommandRegistry& registry) {
    registry.add(path_commands());
    registry.add(event_commands());
    registry.add(window_commands());
    registry.add(webview_commands());
    registry.add(app_commands());
    registry.add(resources_commands());
    registry.add(image_commands());
    registry.add(menu_commands());
}

}  // namespace tenon
