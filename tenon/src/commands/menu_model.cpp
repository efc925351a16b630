#include "commands/menu_model.hpp"

#include <algorithm>
#include <utility>

#include "commands/accelerator.hpp"

namespace tenon {
namespace {

struct KindName {
    MenuKind kind;
    std::string_view name;
};
constexpr KindName kind_names[] = {
    {MenuKind::menu, "Menu"},   {MenuKind::submenu, "Submenu"}, {MenuKind::text, "MenuItem"},
    {MenuKind::check, "Check"}, {MenuKind::icon, "Icon"},       {MenuKind::predefined, "Predefined"},
};

constexpr std::size_t deepest_nesting = 32;

MenuNode* node_of(ResourceTable& table, ResourceId id) {
    auto node = table.get<MenuNode>(id);
    return node ? *node : nullptr;
}

// Whether `inner` is `outer` or stands somewhere inside it.
bool contains(ResourceTable& table, ResourceId outer, ResourceId inner) {
    std::vector<ResourceId> pending{outer};
    std::vector<ResourceId> seen;
    while (!pending.empty()) {
        const ResourceId id = pending.back();
        pending.pop_back();
        if (id == inner) return true;
        if (std::ranges::find(seen, id) != seen.end()) continue;
        seen.push_back(id);
        if (MenuNode* node = node_of(table, id); node != nullptr && node->holds_items()) {
            pending.insert(pending.end(), node->items.begin(), node->items.end());
        }
    }
    return false;
}

std::expected<MenuNode*, std::string> container_of(ResourceTable& table, ResourceId id) {
    auto node = table.get<MenuNode>(id);
    if (!node) return std::unexpected(node.error());
    if (!(*node)->holds_items()) {
        return std::unexpected("resource " + std::to_string(id) + " is a " +
                               std::string(menu_kind_name((*node)->kind)) + ", not a menu or submenu");
    }
    return *node;
}

MenuEntryView::Kind view_kind(const MenuNode& node) {
    switch (node.kind) {
        case MenuKind::menu:
        case MenuKind::submenu: return MenuEntryView::Kind::submenu;
        case MenuKind::text: return MenuEntryView::Kind::text;
        case MenuKind::check: return MenuEntryView::Kind::check;
        case MenuKind::icon: return MenuEntryView::Kind::icon;
        case MenuKind::predefined:
            return node.action == "separator" ? MenuEntryView::Kind::separator : MenuEntryView::Kind::predefined;
    }
    return MenuEntryView::Kind::text;
}

std::vector<MenuEntryView> item_views(ResourceTable& table, ResourceId container, std::size_t depth) {
    std::vector<MenuEntryView> views;
    if (depth > deepest_nesting) return views;
    for (ResourceId id : live_items(table, container)) {
        const MenuNode& node = *node_of(table, id);
        MenuEntryView view;
        view.kind = view_kind(node);
        view.resource = id;
        view.text = node.text;
        view.enabled = node.enabled;
        view.checked = node.checked;
        view.accelerator = node.accelerator;
        if (node.icon) view.icon = IconImage{node.icon->rgba, node.icon->width, node.icon->height};
        view.action = node.action;
        if (node.holds_items()) view.items = item_views(table, id, depth + 1);
        views.push_back(std::move(view));
    }
    return views;
}

ResourceId add_predefined(ResourceTable& table, std::string_view action, std::string text = {}) {
    const PredefinedItem* item = find_predefined_item(action);
    MenuNode node;
    node.kind = MenuKind::predefined;
    node.action = std::string(action);
    node.text = text.empty() ? std::string(item->text) : std::move(text);
    if (!item->accelerator.empty()) node.accelerator = parse_accelerator(item->accelerator).value();
    return add_menu_node(table, std::move(node));
}

ResourceId add_submenu(ResourceTable& table, std::string text, std::vector<ResourceId> items) {
    MenuNode node;
    node.kind = MenuKind::submenu;
    node.text = std::move(text);
    node.items = std::move(items);
    return add_menu_node(table, std::move(node));
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
    return std::ranges::find(kind_names, kind, &KindName::kind)->name;
}

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
    auto found = std::ranges::find(kind_names, name, &KindName::name);
    if (found == std::end(kind_names)) return std::nullopt;
    return found->kind;
}

const PredefinedItem* find_predefined_item(std::string_view action) {
    auto found = std::ranges::find(predefined_items, action, &PredefinedItem::action);
    return found == std::end(predefined_items) ? nullptr : &*found;
}

ResourceId add_menu_node(ResourceTable& table, MenuNode node) {
    const bool needs_id = node.id.empty();
    const ResourceId rid = table.add(std::move(node));
    if (needs_id) node_of(table, rid)->id = "tenon-menu-" + std::to_string(rid);
    return rid;
}

std::vector<ResourceId> live_items(ResourceTable& table, ResourceId container) {
    MenuNode* node = node_of(table, container);
    if (node == nullptr) return {};
    std::erase_if(node->items, [&](ResourceId item) { return !table.holds<MenuNode>(item); });
    return node->items;
}

std::expected<void, std::string> insert_menu_items(ResourceTable& table, ResourceId container,
                                                   std::span<const ResourceId> items,
                                                   std::optional<std::size_t> position) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    const std::size_t count = live_items(table, container).size();
    if (position && *position > count) {
        return std::unexpected("argument \"position\" must be from 0 to " + std::to_string(count) + ", not " +
                               std::to_string(*position));
    }
    for (ResourceId item : items) {
        auto node = table.get<MenuNode>(item);
        if (!node) return std::unexpected(node.error());
        if ((*node)->kind == MenuKind::menu) {
            return std::unexpected("resource " + std::to_string(item) + " is a Menu, which cannot be an item; "
                                   "use a Submenu");
        }
        if (contains(table, item, container)) {
            return std::unexpected("resource " + std::to_string(item) + " cannot go into resource " +
                                   std::to_string(container) + ": the submenu would hold itself");
        }
    }
    std::vector<ResourceId>& held = (*menu)->items;
    held.insert(position ? held.begin() + static_cast<std::ptrdiff_t>(*position) : held.end(), items.begin(),
                items.end());
    return {};
}

std::expected<void, std::string> remove_menu_item(ResourceTable& table, ResourceId container, ResourceId item) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    live_items(table, container);
    std::vector<ResourceId>& held = (*menu)->items;
    auto found = std::ranges::find(held, item);
    if (found == held.end()) {
        return std::unexpected("resource " + std::to_string(item) + " is not an item of resource " +
                               std::to_string(container));
    }
    held.erase(found);
    return {};
}

std::expected<ResourceId, std::string> remove_menu_item_at(ResourceTable& table, ResourceId container,
                                                           std::size_t position) {
    auto menu = container_of(table, container);
    if (!menu) return std::unexpected(menu.error());
    const std::size_t count = live_items(table, container).size();
    if (position >= count) {
        return std::unexpected(count == 0 ? std::string("argument \"position\": the menu has no items")
                                          : "argument \"position\" must be from 0 to " + std::to_string(count - 1) +
                                                ", not " + std::to_string(position));
    }
    std::vector<ResourceId>& held = (*menu)->items;
    const ResourceId removed = held[position];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(position));
    return removed;
}

std::optional<ResourceId> find_menu_item(ResourceTable& table, ResourceId container, std::string_view id) {
    std::vector<ResourceId> seen;
    // Depth first, in menu order; a stack of (container, next index) keeps it off the call stack.
    std::vector<std::pair<ResourceId, std::size_t>> path{{container, 0}};
    while (!path.empty()) {
        auto& [current, next] = path.back();
        const std::vector<ResourceId> items = live_items(table, current);
        if (next >= items.size()) {
            path.pop_back();
            continue;
        }
        const ResourceId item = items[next++];
        const MenuNode& node = *node_of(table, item);
        if (node.id == id) return item;
        if (node.holds_items() && std::ranges::find(seen, item) == seen.end()) {
            seen.push_back(item);
            path.emplace_back(item, 0);
        }
    }
    return std::nullopt;
}

MenuView menu_view(ResourceTable& table, ResourceId menu) { return MenuView{item_views(table, menu, 0)}; }

ResourceId make_default_menu(ResourceTable& table, std::string_view app_name) {
    const std::string about = "About " + std::string(app_name);
    std::vector<ResourceId> menus = {
        add_submenu(table, "File", {add_predefined(table, "close_window"), add_predefined(table, "quit")}),
        add_submenu(table, "Edit",
                    {add_predefined(table, "undo"), add_predefined(table, "redo"), add_predefined(table, "separator"),
                     add_predefined(table, "cut"), add_predefined(table, "copy"), add_predefined(table, "paste"),
                     add_predefined(table, "select_all")}),
        add_submenu(table, "View", {add_predefined(table, "fullscreen")}),
        add_submenu(table, "Window", {add_predefined(table, "minimize"), add_predefined(table, "maximize"),
                                      add_predefined(table, "separator"), add_predefined(table, "close_window")}),
        add_submenu(table, "Help", {add_predefined(table, "about", about)}),
    };
    MenuNode menu;
    menu.kind = MenuKind::menu;
    menu.items = std::move(menus);
    return add_menu_node(table, std::move(menu));
}

}  // namespace tenon
