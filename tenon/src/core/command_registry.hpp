#pragma once

#include <string_view>
#include <vector>

#include "core/command_group.hpp"

namespace tenon {

// The command groups the page can reach, in the order they were registered.
class CommandRegistry {
public:
    // A group registered again replaces the earlier one in its place.
    void add(CommandGroup group);
    const CommandGroup* find(std::string_view name) const;
    const std::vector<CommandGroup>& groups() const { return groups_; }

private:
    std::vector<CommandGroup> groups_;
};

}  // namespace tenon
