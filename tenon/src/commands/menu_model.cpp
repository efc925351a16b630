/*
 * Stores menus and items as MenuNode resources and keeps three things consistent: each container's
 * items list, each item's held_by counts back to its holders, and the cached entries and levels.
 * Every change of places goes through add_menu_node, insert_menu_items, take_out or
 * close_menu_node. Each updates held_by and then recounts the container and everything above it
 * through menu_counts. Closed items can stay in an items list until drop_closed_items removes
 * them, so readers skip them or use live_items. Views for the backend are built recursively from
 * the table.
 */
#include "commands/menu_model.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "commands/accelerator.hpp"
#include "commands/menu_counts.hpp"

namespace tenon {
namespace {

struct KindName {
    MenuKind kind;
    std::string_view name;
};
// Each of the six kinds has a row, so menu_kind_name's find always lands on one.
constexpr KindName kind_names[] = {
    {MenuKind::menu, "menu"},   {MenuKind::submenu, "submenu"}, {MenuKind::item, "item"},
    {MenuKind::check, "check"}, {MenuKind::icon, "icon"},       {MenuKind::predefined, "predefined"},
};

// Nodes in the default menu: five submenus, the menu, and their predefined items.
constexpr std::size_t default_menu_nodes = 21;

MenuNode* node_of(ResourceTable& table, ResourceId id) {
    auto node = table.get<MenuNode>(id);
    return node ? *node : nullptr;
}

// Fails when the id is no MenuNode, or is a node that cannot hold items.
[[nodiscard]] std::expected<MenuNode*, std::string> container_of(ResourceTable& table, ResourceId id) {
    auto node = table.get<MenuNode>(id);
    if (!node) return std::unexpected(node.error());
    if (!(*node)->holds_items()) {
        return std::unexpected("resource " + std::to_string(id) + " is " + menu_kind_phrase((*node)->kind) +
                               ", not a menu or submenu");
    }
    return *node;
}

// Takes the item at `at` out of the container, and its entries out of the counts.
void take_out(ResourceTable& table, ResourceId container, std::size_t at) {
    // Callers drop closed items before choosing `at`, so the item found below is in the table.
    std::vector<ResourceId>& held = node_of(table, container)->items;
    const ResourceId id = held[at];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
    MenuNode& item = *node_of(table, id);
    // The entry is erased at zero, so held_by names only containers that still hold the node;
    // holders_upward and recount walk it.
    if (auto place = item.held_by.find(container); place != item.held_by.end() && --place->second == 0) {
        item.held_by.erase(place);
    }
    // No levels are given, so recount counts them again from the items that are left.
    const ItemsChange change{container, -static_cast<std::ptrdiff_t>(entries_of_item(item)), std::nullopt};
    // Applied without check_caps: taking one place away lowers entries and cannot raise levels.
    apply_recounts(table, recount(table, holders_upward(table, std::span(&container, 1)), std::span(&change, 1)));
}

MenuEntryView::Kind view_kind(const MenuNode& node) {
    switch (node.kind) {
        case MenuKind::menu:
        // Menus and submenus both go to the backend as the submenu kind.
        case MenuKind::submenu: return MenuEntryView::Kind::submenu;
        case MenuKind::item: return MenuEntryView::Kind::text;
        case MenuKind::check: return MenuEntryView::Kind::check;
        case MenuKind::icon: return MenuEntryView::Kind::icon;
        case MenuKind::predefined:
            return node.action == PredefinedAction::separator ? MenuEntryView::Kind::separator
                                                              : MenuEntryView::Kind::predefined;
    }
    return MenuEntryView::Kind::text;
}

MenuEntryView fields_of(ResourceId id, const MenuNode& node) {
    MenuEntryView view;
    view.kind = view_kind(node);
    view.resource = id;
    view.text = node.text;
    view.enabled = node.enabled;
    view.checked = node.checked;
    view.accelerator = node.accelerator;
    view.icon = node.icon;
    view.action = node.action;
    return view;
}

// Depth is bounded by max_menu_nesting, which every change keeps.
std::vector<MenuEntryView> item_views(ResourceTable& table, ResourceId container) {
    std::vector<MenuEntryView> views;
    // Closed items are left out; menu_entry_view recurses into nested containers.
    for (ResourceId id : live_items(table, container)) views.push_back(menu_entry_view(table, id));
    return views;
}

ResourceId add_predefined(ResourceTable& table, const std::string& owner, PredefinedAction action,
                          std::string text = {}) {
    const PredefinedItem& item = predefined_item(action);
    MenuNode node;
    node.kind = MenuKind::predefined;
    node.action = action;
    // Given text replaces the table's text, as the About item does with the app name.
    node.text = text.empty() ? std::string(item.text) : std::move(text);
    // value() throws if the table's accelerator string does not parse.
    if (!item.accelerator.empty()) node.accelerator = parse_accelerator(item.accelerator).value();
    return add_menu_node(table, std::move(node), owner);
}

ResourceId add_submenu(ResourceTable& table, const std::string& owner, std::string text,
                       std::vector<ResourceId> items) {
    MenuNode node;
    node.kind = MenuKind::submenu;
    node.text = std::move(text);
    node.items = std::move(items);
    return add_menu_node(table, std::move(node), owner);
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
    return std::ranges::find(kind_names, kind, &KindName::kind)->name;
}

// Nothing for a name outside the kind table.
std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
    auto found = std::ranges::find(kind_names, name, &KindName::name);
    if (found == std::end(kind_names)) return std::nullopt;
    return found->kind;
}

std::string menu_kind_phrase(MenuKind kind) {
    switch (kind) {
        case MenuKind::menu: return "a menu";
        case MenuKind::submenu: return "a submenu";
        case MenuKind::item: return "an item";
        case MenuKind::check: return "a check item";
        case MenuKind::icon: return "an icon item";
        case MenuKind::predefined: return "a predefined item";
    }
    return "a menu item";
}

const PredefinedItem* find_predefined_item(std::string_view name) {
    auto found = std::ranges::find(predefined_items, name, &PredefinedItem::name);
    // Null for a name outside predefined_items.
    return found == std::end(predefined_items) ? nullptr : &*found;
}

const PredefinedItem& predefined_item(PredefinedAction action) {
    // The action must have a row; the result of find is dereferenced unchecked.
    return *std::ranges::find(predefined_items, action, &PredefinedItem::action);
}

std::expected<void, std::string> check_menu_room(const ResourceTable& table, std::string_view owner,
                                                 std::size_t count) {
    // Example: a page holding 9990 nodes that asks for 21 more reaches 10011 and is refused.
    const std::size_t held = table.count_owned<MenuNode>(owner);
    if (held + count > max_menu_nodes_per_page) {
        return std::unexpected("too many menus and menu items: this page holds " + std::to_string(held) + " of at most " +
                               std::to_string(max_menu_nodes_per_page) + "; close the ones it no longer needs");
    }
    return {};
}

ResourceId add_menu_node(ResourceTable& table, MenuNode node, std::string owner) {
    // Read before the node is moved into the table.
    const bool needs_id = node.id.empty();
    // Counted from the given items before the node exists. No cap check is made here.
    const MenuCounts counts = counts_of_items(table, node.items);
    node.entries = counts.entries;
    node.levels = counts.levels;
    // A new node has no holders, whatever the caller passed in.
    node.held_by.clear();
    const ResourceId rid = table.add(std::move(node), std::move(owner));
    MenuNode& added = *node_of(table, rid);
    // The id can only be made after add assigns the resource id.
    if (needs_id) added.id = "tenon-menu-" + std::to_string(rid);
    for (ResourceId id : added.items) {
        // An item listed twice is counted as held twice; ids not in the table are skipped.
        if (MenuNode* item = node_of(table, id)) ++item->held_by[rid];
    }
    return rid;
}

std::expected<void, std::string> close_menu_node(ResourceTable& table, ResourceId rid) {
    MenuNode* node = node_of(table, rid);
    // An id that is no MenuNode is closed through the table alone.
    if (node == nullptr) return table.close(rid);
    // Every place the node stood goes from its holders' counts, and it holds nothing any more.
    const std::size_t each = entries_of_item(*node);
    std::vector<ItemsChange> changes;
    std::vector<ResourceId> holders;
    for (const auto& [holder, times] : node->held_by) {
        changes.push_back({holder, -static_cast<std::ptrdiff_t>(times * each), std::nullopt});
        holders.push_back(holder);
    }
    // Its items stop naming it as a holder, so no later recount climbs through it.
    for (ResourceId id : node->items) {
        if (MenuNode* item = node_of(table, id)) item->held_by.erase(rid);
    }
    // Closed before the recount so that node_of gives null for it. The holders' levels are then
    // counted without it, though it still stands in their items lists.
    if (auto closed = table.close(rid); !closed) return closed;
    apply_recounts(table, recount(table, holders_upward(table, holders), changes));
    return {};
}

std::vector<ResourceId> live_items(ResourceTable& table, ResourceId container) {
    MenuNode* node = node_of(table, container);
    if (node == nullptr) return {};
    std::vector<ResourceId> live;
    live.reserve(node->items.size());
    std::ranges::copy_if(node->items, std::back_inserter(live), [&](ResourceId item) { return table.holds<MenuNode>(item); });
    return live;
}

std::vector<std::size_t> drop_closed_items(ResourceTable& table, ResourceId container) {
    std::vector<std::size_t> dropped;
    MenuNode* node = node_of(table, container);
    if (node == nullptr) return dropped;
    // Goes from the end, so an erase never shifts an index still to be checked, and positions come
    // out last first.
    for (std::size_t at = node->items.size(); at > 0; --at) {
        if (table.holds<MenuNode>(node->items[at - 1])) continue;
        node->items.erase(node->items.begin() + static_cast<std::ptrdiff_t>(at - 1));
        dropped.push_back(at - 1);
    }
    return dropped;
}

std::expected<void, std::string> insert_menu_items(ResourceTable& table, ResourceId container,
                                                   std::span<const ResourceId> items,
                                                   std::optional<std::size_t> position) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    // Dropped first, so `count` and the position range refer to live items only.
    drop_closed_items(table, container);
    const std::size_t count = (*menu)->items.size();
    // A position equal to `count` is allowed and appends.
    if (position && *position > count) {
        return std::unexpected("argument \"position\" must be from 0 to " + std::to_string(count) + ", not " +
                               std::to_string(*position));
    }
    // The container and everything that holds it: none of them may become its own item.
    const std::vector<ResourceId> order = holders_upward(table, std::span(&container, 1));
    const std::unordered_set<ResourceId> above(order.begin(), order.end());
    for (ResourceId item : items) {
        auto node = table.get<MenuNode>(item);
        if (!node) return std::unexpected(node.error());
        if ((*node)->kind == MenuKind::menu) {
            return std::unexpected("resource " + std::to_string(item) + " is a menu, which cannot be an item; "
                                   "use a submenu");
        }
        // `order` has the container and every container above it, so taking any of them in would
        // close a loop.
        if (above.contains(item)) {
            return std::unexpected("resource " + std::to_string(item) + " cannot go into resource " +
                                   std::to_string(container) + ": the submenu would hold itself");
        }
    }
    // A duplicate in `items` is counted once for each place.
    const MenuCounts added = counts_of_items(table, items);
    // Adding items cannot lower levels, so the new levels are given directly. Example: levels 1
    // plus a submenu with 2 levels (added 3) give 3.
    const ItemsChange change{container, static_cast<std::ptrdiff_t>(added.entries),
                             std::max((*menu)->levels, added.levels)};
    const std::vector<Recount> recounts = recount(table, order, std::span(&change, 1));
    // Counted and checked before anything is written, so a refusal leaves the table as it was.
    if (auto fits = check_caps(table, recounts); !fits) return fits;

    std::vector<ResourceId>& held = (*menu)->items;
    held.insert(position ? held.begin() + static_cast<std::ptrdiff_t>(*position) : held.end(), items.begin(),
                items.end());
    // One held_by count for each place inserted, matching the duplicates counted above.
    for (ResourceId item : items) ++node_of(table, item)->held_by[container];
    apply_recounts(table, recounts);
    return {};
}

std::expected<std::size_t, std::string> remove_menu_item(ResourceTable& table, ResourceId container,
                                                         ResourceId item) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    drop_closed_items(table, container);
    std::vector<ResourceId>& held = (*menu)->items;
    // An item that stands several times is removed at its first place only.
    auto found = std::ranges::find(held, item);
    if (found == held.end()) {
        return std::unexpected("resource " + std::to_string(item) + " is not an item of resource " +
                               std::to_string(container));
    }
    // The position is taken after the drop above, so it indexes live items.
    const auto position = static_cast<std::size_t>(found - held.begin());
    take_out(table, container, position);
    return position;
}

std::expected<ResourceId, std::string> remove_menu_item_at(ResourceTable& table, ResourceId container,
                                                           std::size_t position) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    drop_closed_items(table, container);
    std::vector<ResourceId>& held = (*menu)->items;
    const std::size_t count = held.size();
    // The error text differs for an empty menu, where no range exists.
    if (position >= count) {
        return std::unexpected(count == 0 ? std::string("argument \"position\": the menu has no items")
                                          : "argument \"position\" must be from 0 to " + std::to_string(count - 1) +
                                                ", not " + std::to_string(position));
    }
    const ResourceId removed = held[position];
    take_out(table, container, position);
    return removed;
}

std::optional<ResourceId> find_menu_item(ResourceTable& table, ResourceId container, std::string_view id) {
    std::unordered_set<ResourceId> seen;
    // Depth first, in menu order; a stack of (container, next index) keeps it off the call stack.
    std::vector<std::pair<ResourceId, std::size_t>> path{{container, 0}};
    while (!path.empty()) {
        // `next` is moved on before a frame is pushed, because emplace_back may move the frame
        // these names refer to.
        auto& [current, next] = path.back();
        const MenuNode* holder = node_of(table, current);
        if (holder == nullptr || next >= holder->items.size()) {
            path.pop_back();
            continue;
        }
        const ResourceId item = holder->items[next++];
        const MenuNode* node = node_of(table, item);
        // Closed items are skipped but keep their index, so the search goes on to the next one.
        if (node == nullptr) continue;  // closed
        // The starting container's own id is never compared, only those of its items.
        if (node->id == id) return item;
        // `seen` searches a submenu that stands in several places only once.
        if (node->holds_items() && seen.insert(item).second) path.emplace_back(item, 0);
    }
    return std::nullopt;
}

MenuView menu_view(ResourceTable& table, ResourceId menu) { return MenuView{menu, item_views(table, menu)}; }

MenuEntryView menu_entry_view(ResourceTable& table, ResourceId item) {
    MenuEntryView view = menu_entry_fields(table, item);
    // Only menus and submenus get nested items; plain entries carry fields alone.
    if (const MenuNode* node = node_of(table, item); node != nullptr && node->holds_items()) {
        view.items = item_views(table, item);
    }
    return view;
}

MenuEntryView menu_entry_fields(ResourceTable& table, ResourceId item) {
    const MenuNode* node = node_of(table, item);
    // A closed or unknown item gives a default view.
    return node != nullptr ? fields_of(item, *node) : MenuEntryView{};
}

std::expected<ResourceId, std::string> make_default_menu(ResourceTable& table, std::string_view app_name,
                                                         std::string owner) {
    // Room for all 21 nodes is checked up front, because the adds below do not check it.
    if (auto room = check_menu_room(table, owner, default_menu_nodes); !room) return std::unexpected(room.error());
    using enum PredefinedAction;
    const auto item = [&](PredefinedAction action, std::string text = {}) {
        return add_predefined(table, owner, action, std::move(text));
    };
    // Items are made before the submenu that holds them, so add_menu_node counts them and links
    // their held_by.
    std::vector<ResourceId> menus = {
        add_submenu(table, owner, "File", {item(close_window), item(quit)}),
        add_submenu(table, owner, "Edit",
                    {item(undo), item(redo), item(separator), item(cut), item(copy), item(paste), item(select_all)}),
        add_submenu(table, owner, "View", {item(fullscreen)}),
        add_submenu(table, owner, "Window", {item(minimize), item(maximize), item(separator), item(close_window)}),
        add_submenu(table, owner, "Help", {item(about, "About " + std::string(app_name))}),
    };
    MenuNode menu;
    menu.kind = MenuKind::menu;
    menu.items = std::move(menus);
    // The menu is added last so its counts include the five submenus.
    return add_menu_node(table, std::move(menu), std::move(owner));
}

}  // namespace tenon
