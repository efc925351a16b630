/*
 * Passes model changes to the native menus through runtime.backend(). Before a container is shown
 * or changed, settle drops its closed items from the model and removes the matching native
 * entries. Positions sent to the backend then match the model's item lists. Showing or popping up
 * a menu sends the whole view and installs on_activated. Inserting and removing items change the
 * model first and send only the touched entries. on_activated flips check items and forwards the
 * activation to the window's pages.
 */
#include "commands/menu_display.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/event_hub.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

// Runs when the user picks a native entry; `rid` is the node's resource id.
void on_activated(Runtime& runtime, std::string_view window, std::uint32_t rid) {
    auto node = runtime.resources().get<MenuNode>(rid);
    if (!node) return;  // closed while its menu was open
    // The native menu has toggled this check mark already; the model follows, and other places showing it.
    if ((*node)->kind == MenuKind::check) {
        (*node)->checked = !(*node)->checked;
        // Other native places that show the same node get its new checked state.
        entry_changed(runtime, rid);
    }
    // The event carries the node's string id, not its resource id, and goes to the pages of that
    // window's label.
    runtime.tell_pages(EventTarget::of_label(std::string(window)), menu_event, {{"id", (*node)->id}});
}

// Closed items leave the container's list here, and the native menus with it, so that
// positions mean the same on both sides.
void settle(Runtime& runtime, ResourceId container) {
    // Positions arrive last first, so each removal leaves the positions still to come unshifted.
    // Example: closed items at 1 and 3 are removed at 3, then 1.
    for (std::size_t position : drop_closed_items(runtime.resources(), container)) {
        runtime.backend().remove_menu_entry(container, position);
    }
}

// Settles `root` and every container inside it.
void settle_tree(Runtime& runtime, ResourceId root) {
    ResourceTable& table = runtime.resources();
    std::vector<ResourceId> pending{root};
    std::unordered_set<ResourceId> seen;
    while (!pending.empty()) {
        const ResourceId id = pending.back();
        pending.pop_back();
        auto node = table.get<MenuNode>(id);
        // Closed nodes and plain items are skipped. `seen` settles a submenu that stands in
        // several places only once.
        if (!node || !(*node)->holds_items() || !seen.insert(id).second) continue;
        settle(runtime, id);
        pending.insert(pending.end(), (*node)->items.begin(), (*node)->items.end());
    }
}

}  // namespace

std::expected<nlohmann::json, std::string> show_window_menu(Runtime& runtime, ResourceId rid,
                                                            const std::vector<std::string>& windows) {
    ResourceTable& table = runtime.resources();
    // Settled first, so the view sent below has no closed items.
    settle_tree(runtime, rid);
    nlohmann::json previous = nullptr;
    const auto& open = runtime.window_labels();
    // Takes every target window off whichever menu showed it, so a window ends up in one menu's
    // shown_in.
    table.for_each<MenuNode>([&](ResourceId held_rid, MenuNode& held) {
        // Windows that are gone are forgotten on the way.
        std::erase_if(held.shown_in,
                      [&](const std::string& window) { return std::ranges::find(open, window) == open.end(); });
        for (const std::string& window : windows) {
            auto shown = std::ranges::find(held.shown_in, window);
            if (shown == held.shown_in.end()) continue;
            // Only the first window's old menu is answered: the first node found for it, in
            // for_each order.
            if (window == windows.front() && previous.is_null()) previous = {{"rid", held_rid}, {"id", held.id}};
            held.shown_in.erase(shown);
        }
    });
    MenuNode& node = **table.get<MenuNode>(rid);
    // If `rid` already showed in these windows it was taken off above and is added back here.
    node.shown_in.insert(node.shown_in.end(), windows.begin(), windows.end());
    runtime.set_menu_activation(on_activated);
    for (const std::string& window : windows) runtime.backend().set_window_menu(window, menu_view(table, rid));
    // Null json when the first window showed no menu.
    return previous;
}

std::expected<void, std::string> pop_up_menu(Runtime& runtime, ResourceId menu, const std::string& window,
                                             std::optional<PhysicalPosition> at) {
    // Settles the whole tree, because menu_view sends every level at once.
    settle_tree(runtime, menu);
    runtime.set_menu_activation(on_activated);
    runtime.backend().popup_menu(window, menu_view(runtime.resources(), menu), at);
    return {};
}

std::expected<void, std::string> insert_items(Runtime& runtime, ResourceId container,
                                              std::span<const ResourceId> items, std::optional<std::size_t> position) {
    ResourceTable& table = runtime.resources();
    // insert_menu_items drops closed items from the list itself. Settling first removes them from
    // the native menu too, or the native positions would drift from the model's.
    if (table.holds<MenuNode>(container)) settle(runtime, container);
    // A refused insert returns before the backend hears anything, so both sides stay unchanged.
    if (auto inserted = insert_menu_items(table, container, items, position); !inserted) return inserted;
    // With no position the items were appended. Example: 4 items plus 2 inserted give a size of 6,
    // so they start at 4.
    const std::size_t at = position.value_or((*table.get<MenuNode>(container))->items.size() - items.size());
    std::vector<MenuEntryView> views;
    for (ResourceId item : items) {
        // Each inserted item's own submenus are settled before its full view is built.
        settle_tree(runtime, item);
        views.push_back(menu_entry_view(table, item));
    }
    runtime.backend().insert_menu_entries(container, at, views);
    return {};
}

std::expected<void, std::string> remove_item(Runtime& runtime, ResourceId container, ResourceId item) {
    if (runtime.resources().holds<MenuNode>(container)) settle(runtime, container);
    // The position the model answers is taken after settling, so it is also the native position.
    auto removed = remove_menu_item(runtime.resources(), container, item);
    if (!removed) return std::unexpected(removed.error());
    runtime.backend().remove_menu_entry(container, *removed);
    return {};
}

std::expected<ResourceId, std::string> remove_item_at(Runtime& runtime, ResourceId container, std::size_t position) {
    if (runtime.resources().holds<MenuNode>(container)) settle(runtime, container);
    auto removed = remove_menu_item_at(runtime.resources(), container, position);
    if (!removed) return removed;
    runtime.backend().remove_menu_entry(container, position);
    return removed;
}

void entry_changed(Runtime& runtime, ResourceId node) {
    // Sends only the node's own fields; its items and their native entries are left as they are.
    runtime.backend().update_menu_entry(menu_entry_fields(runtime.resources(), node));
}

}  // namespace tenon
