#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/backend.hpp"
#include "core/resource_table.hpp"

namespace tenon {

// Menus and their items live in the resource table; a menu or submenu holds its items by
// resource id, so one item may stand in several menus, and an item that is closed drops out
// of every menu that held it.
enum class MenuKind { menu, submenu, item, check, icon, predefined };

// The names the page uses: "menu", "submenu", "item", "check", "icon", "predefined".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);
// How error texts call a node of the kind: "an item", "a check item".
std::string menu_kind_phrase(MenuKind kind);

// Menus and items one page (web view) may hold: thousands more than a studio page makes, and
// still a table that any walk over it finishes at once.
inline constexpr std::size_t max_menu_nodes_per_page = 10000;
// What one menu or submenu may make when shown, counting each entry at every place it stands,
// inside its submenus too, whether anything is shown or not: showing it is then a matter of a
// moment, and no change of a shared submenu multiplies past it.
inline constexpr std::size_t max_menu_entries = 2000;
// Submenus inside submenus below one menu; deeper than any window system's menus are meant to go.
inline constexpr std::size_t max_menu_nesting = 32;

struct MenuNode {
    static constexpr std::string_view resource_kind = "a menu or menu item";
    MenuKind kind = MenuKind::item;
    std::string id;  // what the menu event carries
    std::string text;
    bool enabled = true;
    bool checked = false;                           // check items
    std::optional<MenuAccelerator> accelerator;
    std::optional<MenuIcon> icon;                   // icon items
    PredefinedAction action = PredefinedAction::separator;  // predefined items
    std::vector<ResourceId> items;                  // menus and submenus
    std::vector<std::string> shown_in;              // menus: the windows that show it as their menu

    // Kept by every change of items, so that a change is weighed without walking what it makes.
    // Menus and submenus: the entries that showing it makes (its items, and theirs, at every
    // place they stand) and the submenu levels below it.
    std::size_t entries = 0;
    std::size_t levels = 0;
    // The menus and submenus that hold this node, and how many times each.
    std::unordered_map<ResourceId, std::size_t> held_by;

    bool holds_items() const { return kind == MenuKind::menu || kind == MenuKind::submenu; }
};

// A predefined item: what it does, its name in the page API, its text and its accelerator.
struct PredefinedItem {
    PredefinedAction action;
    std::string_view name;
    std::string_view text;
    std::string_view accelerator;
};
inline constexpr PredefinedItem predefined_items[] = {
    {PredefinedAction::separator, "separator", "", ""},
    {PredefinedAction::copy, "copy", "Copy", "CmdOrCtrl+C"},
    {PredefinedAction::cut, "cut", "Cut", "CmdOrCtrl+X"},
    {PredefinedAction::paste, "paste", "Paste", "CmdOrCtrl+V"},
    {PredefinedAction::select_all, "select_all", "Select All", "CmdOrCtrl+A"},
    {PredefinedAction::undo, "undo", "Undo", "CmdOrCtrl+Z"},
    {PredefinedAction::redo, "redo", "Redo", "CmdOrCtrl+Shift+Z"},
    {PredefinedAction::minimize, "minimize", "Minimize", ""},
    {PredefinedAction::maximize, "maximize", "Maximize", ""},
    {PredefinedAction::fullscreen, "fullscreen", "Toggle Full Screen", "F11"},
    {PredefinedAction::hide, "hide", "Hide", ""},
    {PredefinedAction::close_window, "close_window", "Close Window", "CmdOrCtrl+W"},
    {PredefinedAction::quit, "quit", "Quit", "CmdOrCtrl+Q"},
    {PredefinedAction::about, "about", "About", ""},
};
const PredefinedItem* find_predefined_item(std::string_view name);
const PredefinedItem& predefined_item(PredefinedAction action);

// Room for `count` more nodes of `owner`, or the error text that refuses them.
[[nodiscard]] std::expected<void, std::string> check_menu_room(const ResourceTable& table, std::string_view owner,
                                                 std::size_t count);
// Stores the node for `owner`; a node without an id gets one made from its resource id. Items it
// comes with are counted; they must fit the caps (the shell's own menus do).
ResourceId add_menu_node(ResourceTable& table, MenuNode node, std::string owner = {});
// Closes the node and takes it out of the counts of every menu that holds it.
[[nodiscard]] std::expected<void, std::string> close_menu_node(ResourceTable& table, ResourceId node);

// The container's items that are still in the table.
std::vector<ResourceId> live_items(ResourceTable& table, ResourceId container);
// Drops the closed items from the container for good; answers their positions, last first.
std::vector<std::size_t> drop_closed_items(ResourceTable& table, ResourceId container);

// Puts `items` into the menu or submenu `container` at `position` (the end when absent).
// A menu is no item, and a submenu cannot end up inside itself. A change that would take any
// menu past max_menu_entries or max_menu_nesting is refused, and changes nothing.
[[nodiscard]] std::expected<void, std::string> insert_menu_items(ResourceTable& table, ResourceId container,
                                                   std::span<const ResourceId> items,
                                                   std::optional<std::size_t> position);
// Both answer the position the item had.
[[nodiscard]] std::expected<std::size_t, std::string> remove_menu_item(ResourceTable& table, ResourceId container,
                                                         ResourceId item);
[[nodiscard]] std::expected<ResourceId, std::string> remove_menu_item_at(ResourceTable& table, ResourceId container,
                                                           std::size_t position);
// The first item with this id, searching submenus depth first.
std::optional<ResourceId> find_menu_item(ResourceTable& table, ResourceId container, std::string_view id);

// What the backend shows for the menu, or for one entry with everything inside it.
MenuView menu_view(ResourceTable& table, ResourceId menu);
MenuEntryView menu_entry_view(ResourceTable& table, ResourceId item);
// The entry's own fields, without its items: what a change of the entry sends.
MenuEntryView menu_entry_fields(ResourceTable& table, ResourceId item);

// File, Edit, View, Window and Help with the usual predefined items.
[[nodiscard]] std::expected<ResourceId, std::string> make_default_menu(ResourceTable& table, std::string_view app_name,
                                                         std::string owner = {});

}  // namespace tenon
