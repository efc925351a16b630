#include "commands/builtin_groups.hpp"

#include <string_view>

namespace tenon {

void register_builtin_groups(CommandRegistry& registry) {
    constexpr std::string_view names[] = {"path", "event", "window", "webview", "app", "resources", "image", "menu"};
    for (std::string_view name : names) registry.add(CommandGroup{std::string(name), {}});
}

}  // namespace tenon
