/*
 * Keeps the cached entries and levels counts of menus and submenus in step when their items
 * change. holders_upward lists a changed container and every container above it, with each one
 * placed before its holders. recount walks that list once. It adds each container's entry change
 * to its holders, multiplied by how many times it stands in each, and recounts levels only where
 * something inside changed. Callers run recount, then check_caps, then apply_recounts, so a
 * refused change writes nothing to the table.
 */
#include "commands/menu_counts.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tenon {
namespace {

// Null when the table gives no MenuNode for the id, so callers can skip closed items.
MenuNode* node_of(ResourceTable& table, ResourceId id) {
    auto node = table.get<MenuNode>(id);
    return node ? *node : nullptr;
}

// What a container learns from what it holds while the change climbs.
struct Pending {
    // Signed sum of the change's own delta and of each held container's delta times the places it
    // stands here.
    std::ptrdiff_t entries = 0;
    std::optional<std::size_t> levels;  // given by the change itself
    bool relevel = false;               // something inside it changed its levels
};

// The levels of `node` from its live items, taking the new levels of those that changed.
std::size_t levels_from_items(ResourceTable& table, const MenuNode& node,
                              const std::unordered_map<ResourceId, std::size_t>& changed) {
    // Only items that hold items add a level, so a container of plain items has 0 levels. Example:
    // a submenu with 2 levels and a check item give 1 + 2 = 3.
    std::size_t levels = 0;
    for (ResourceId id : node.items) {
        const MenuNode* item = node_of(table, id);
        if (item == nullptr || !item->holds_items()) continue;
        const auto found = changed.find(id);
        // The new levels of changed items come from `changed`, because apply_recounts has not yet
        // written them to the nodes.
        levels = std::max(levels, 1 + (found != changed.end() ? found->second : item->levels));
    }
    return levels;
}

}  // namespace

// One for the item's own entry, plus everything a menu or submenu makes. Example: a submenu with
// entries 5 adds 6.
std::size_t entries_of_item(const MenuNode& item) { return 1 + (item.holds_items() ? item.entries : 0); }

// Duplicate ids count once per place. Levels are one more than the deepest container among the
// items, or 0 when there is none.
MenuCounts counts_of_items(ResourceTable& table, std::span<const ResourceId> items) {
    MenuCounts counts;
    for (ResourceId id : items) {
        const MenuNode* item = node_of(table, id);
        if (item == nullptr) continue;
        counts.entries += entries_of_item(*item);
        if (item->holds_items()) counts.levels = std::max(counts.levels, 1 + item->levels);
    }
    return counts;
}

// Entries are tested before levels, so only the entries text comes back when both caps are passed.
std::optional<std::string> past_caps(std::string_view name, MenuCounts counts) {
    if (counts.entries > max_menu_entries) {
        return "this would give " + std::string(name) + " " + std::to_string(counts.entries) + " entries, more than " +
               std::to_string(max_menu_entries) + " (an entry counts at every place it stands, shown or not)";
    }
    if (counts.levels > max_menu_nesting) {
        return "this would nest submenus " + std::to_string(counts.levels) + " levels deep in " + std::string(name) +
               ", more than " + std::to_string(max_menu_nesting);
    }
    return std::nullopt;
}

// Iterative, with `path` as the stack: each frame is a container and the holders it has yet to
// visit.
std::vector<ResourceId> holders_upward(ResourceTable& table, std::span<const ResourceId> starts) {
    // Depth first over held_by; a container is finished after all its holders, so the reversed
    // order has it before them. The menus form no cycle, which insert_menu_items keeps so.
    std::vector<ResourceId> finished;
    std::unordered_set<ResourceId> seen;
    std::vector<std::pair<ResourceId, std::vector<ResourceId>>> path;
    const auto enter = [&](ResourceId id) {
        // `seen` enters a container only once, even when it is reached through several holders or
        // is given twice in `starts`.
        if (!seen.insert(id).second) return;
        std::vector<ResourceId> holders;
        if (const MenuNode* node = node_of(table, id)) {
            for (const auto& [holder, times] : node->held_by) holders.push_back(holder);
        }
        path.emplace_back(id, std::move(holders));
    };
    for (ResourceId start : starts) {
        enter(start);
        while (!path.empty()) {
            auto& [id, holders] = path.back();
            if (holders.empty()) {
                // All of this container's holders are finished, so it goes after them.
                finished.push_back(id);
                path.pop_back();
                continue;
            }
            // The holder is taken off the frame before enter, because enter may grow `path` and
            // move the frame that `holders` refers to.
            const ResourceId next = holders.back();
            holders.pop_back();
            enter(next);
        }
    }
    std::ranges::reverse(finished);
    return finished;
}

std::vector<Recount> recount(ResourceTable& table, const std::vector<ResourceId>& order,
                             std::span<const ItemsChange> changes) {
    std::unordered_map<ResourceId, Pending> pending;
    for (const ItemsChange& change : changes) {
        // Several changes of one container add their entries; the last one's levels win.
        Pending& own = pending[change.container];
        own.entries += change.entries;
        own.levels = change.levels;
        // Without given levels, the container's levels are counted again from its items.
        own.relevel = !change.levels.has_value();
    }
    std::unordered_map<ResourceId, std::size_t> changed_levels;
    std::vector<Recount> recounts;
    recounts.reserve(order.size());
    // `order` puts every container before its holders, so all the deltas for a container have
    // arrived by the time it is reached.
    for (ResourceId id : order) {
        const MenuNode* node = node_of(table, id);
        if (node == nullptr) continue;
        // A container that the change only reaches from below gets a zeroed Pending here.
        const Pending own = pending[id];
        const std::size_t levels = own.levels       ? *own.levels
                                   : own.relevel    ? levels_from_items(table, *node, changed_levels)
                                                    : node->levels;
        // Signed arithmetic so that removals subtract. Example: 10 entries with a delta of -4 give
        // 6.
        const auto entries = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(node->entries) + own.entries);
        recounts.push_back({id, entries, levels});
        // Recorded only when levels differ, so that holders counting from their items see the new
        // value.
        if (levels != node->levels) changed_levels[id] = levels;
        for (const auto& [holder, times] : node->held_by) {
            Pending& above = pending[holder];
            // A container held twice passes its delta on twice. Example: +3 in a submenu held
            // twice by A gives A +6.
            above.entries += static_cast<std::ptrdiff_t>(times) * own.entries;
            // Holders recount levels only when this container's levels actually moved.
            above.relevel = above.relevel || levels != node->levels;
        }
    }
    return recounts;
}

// Answers the first container in `recounts` order that passes a cap; its name is the kind name and
// resource id.
std::expected<void, std::string> check_caps(ResourceTable& table, std::span<const Recount> recounts) {
    for (const Recount& counted : recounts) {
        // Recounts come from recount, which skips ids that are not in the table, so the node is
        // expected to be present.
        const MenuNode& node = *node_of(table, counted.container);
        const std::string name = std::string(menu_kind_name(node.kind)) + " " + std::to_string(counted.container);
        if (auto past = past_caps(name, {counted.entries, counted.levels})) return std::unexpected(std::move(*past));
    }
    return {};
}

// Writes the counts back with no checks of its own, so check_caps must run first where the change
// can grow counts.
void apply_recounts(ResourceTable& table, std::span<const Recount> recounts) {
    for (const Recount& counted : recounts) {
        MenuNode& node = *node_of(table, counted.container);
        node.entries = counted.entries;
        node.levels = counted.levels;
    }
}

}  // namespace tenon
