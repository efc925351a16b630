#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/menu_model.hpp"

namespace tenon {

// The counts that every menu and submenu keeps (MenuNode::entries and ::levels), carried from a
// changed container up to everything that holds it. The work goes by the containers that hold
// the change, never by the entries they would make.

// What one place of `item` adds to the entries of the container that holds it.
std::size_t entries_of_item(const MenuNode& item);

struct MenuCounts {
    std::size_t entries = 0;
    std::size_t levels = 0;
};
// The counts of a container that holds just these items (those still in the table).
MenuCounts counts_of_items(ResourceTable& table, std::span<const ResourceId> items);
// Why a container called `name` cannot have these counts; nothing when they fit the caps.
std::optional<std::string> past_caps(std::string_view name, MenuCounts counts);

// The containers in `starts` and every container that holds one of them however deep, each
// after everything of these that it holds.
std::vector<ResourceId> holders_upward(ResourceTable& table, std::span<const ResourceId> starts);

// A change of one container's own items.
struct ItemsChange {
    ResourceId container = 0;
    std::ptrdiff_t entries = 0;         // entries the change adds, or takes away when negative
    std::optional<std::size_t> levels;  // its levels after the change; counted from its items when absent
};
// A container's counts after a change.
struct Recount {
    ResourceId container = 0;
    std::size_t entries = 0;
    std::size_t levels = 0;
};

// The counts after `changes`, for every container of `order` (holders_upward of the changed ones).
std::vector<Recount> recount(ResourceTable& table, const std::vector<ResourceId>& order,
                             std::span<const ItemsChange> changes);
// The error text for the first container that would pass max_menu_entries or max_menu_nesting.
[[nodiscard]] std::expected<void, std::string> check_caps(ResourceTable& table, std::span<const Recount> recounts);
void apply_recounts(ResourceTable& table, std::span<const Recount> recounts);

}  // namespace tenon
