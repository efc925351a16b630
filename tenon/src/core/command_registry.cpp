/*
 * Keeps command groups in a vector, unique by name: add replaces a same-named group where it sits,
 * so the order stays that of first registration, and find searches linearly.
 */
#include "core/command_registry.hpp"

#include <algorithm>
#include <utility>

namespace tenon {

void CommandRegistry::add(CommandGroup group) {
    auto same_name = [&](const CommandGroup& held) { return held.name == group.name; };
    if (auto held = std::ranges::find_if(groups_, same_name); held != groups_.end()) {
        *held = std::move(group);
        return;
    }
    groups_.push_back(std::move(group));
}

// The pointer is into the vector, so a later add that grows it can leave the pointer dangling.
const CommandGroup* CommandRegistry::find(std::string_view name) const {
    auto held = std::ranges::find(groups_, name, &CommandGroup::name);
    return held == groups_.end() ? nullptr : &*held;
}

}  // namespace tenon
