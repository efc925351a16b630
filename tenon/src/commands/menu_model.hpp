#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/image.hpp"
#include "core/backend.hpp"
#include "core/resource_table.hpp"

namespace tenon {

// Menus and their items live in the resource table; a menu or submenu holds its items by
// resource id, so one item may stand in several menus, and an item that is closed drops out
// of every menu that held it.
enum class MenuKind { menu, submenu, text, check, icon, predefined };

// The names the page uses: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);

struct MenuNode {
    static constexpr std::string_view resource_kind = "a menu or menu item";
    MenuKind kind = MenuKind::text;
    std::string id;  // what the menu event carries
    std::string text;
    bool enabled = true;
    bool checked = false;                     // check items
    std::optional<MenuAccelerator> accelerator;
    std::optional<Image> icon;                // icon items
    std::string action;                       // predefined items: "copy", "quit", ...
    std::vector<ResourceId> items;            // menus and submenus
    std::vector<std::string> shown_in;        // menus: the windows that show it as their menu

    bool holds_items() const { return kind == MenuKind::menu || kind == MenuKind::submenu; }
};

// A predefined item: what it does, its text and its accelerator.
struct PredefinedItem {
    std::string_view action;
    std::string_view text;
    std::string_view accelerator;
};
inline constexpr PredefinedItem predefined_items[] = {
    {"separator", "", ""},
    {"copy", "Copy", "CmdOrCtrl+C"},
    {"cut", "Cut", "CmdOrCtrl+X"},
    {"paste", "Paste", "CmdOrCtrl+V"},
    {"select_all", "Select All", "CmdOrCtrl+A"},
    {"undo", "Undo", "CmdOrCtrl+Z"},
    {"redo", "Redo", "CmdOrCtrl+Shift+Z"},
    {"minimize", "Minimize", ""},
    {"maximize", "Maximize", ""},
    {"fullscreen", "Toggle Full Screen", "F11"},
    {"hide", "Hide", ""},
    {"close_window", "Close Window", "CmdOrCtrl+W"},
    {"quit", "Quit", "CmdOrCtrl+Q"},
    {"about", "About", ""},
};
const PredefinedItem* find_predefined_item(std::string_view action);

// Stores the node; a node without an id gets one made from its resource id.
ResourceId add_menu_node(ResourceTable& table, MenuNode node);

// The container's items that are still in the table (the closed ones are dropped for good).
std::vector<ResourceId> live_items(ResourceTable& table, ResourceId container);

// Puts `items` into the menu or submenu `container` at `position` (the end when absent).
// A menu is no item, and a submenu cannot end up inside itself.
std::expected<void, std::string> insert_menu_items(ResourceTable& table, ResourceId container,
                                                   std::span<const ResourceId> items,
                                                   std::optional<std::size_t> position);
std::expected<void, std::string> remove_menu_item(ResourceTable& table, ResourceId container, ResourceId item);
// Answers the removed item.
std::expected<ResourceId, std::string> remove_menu_item_at(ResourceTable& table, ResourceId container,
                                                           std::size_t position);
// The first item with this id, searching submenus depth first.
std::optional<ResourceId> find_menu_item(ResourceTable& table, ResourceId container, std::string_view id);

// What the backend shows for the menu; submenus nested deeper than a window system handles
// are shown empty.
MenuView menu_view(ResourceTable& table, ResourceId menu);

// File, Edit, View, Window and Help with the usual predefined items.
ResourceId make_default_menu(ResourceTable& table, std::string_view app_name);

}  // namespace tenon
