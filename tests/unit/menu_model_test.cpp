/*
 * Unit tests for accelerator parsing, for the menu tree kept in a ResourceTable, and for the
 * "menu" commands run through the command fixture. The model tests add nodes directly to a table
 * with small fixture helpers, then check item order, removal, closing, the entry and nesting caps,
 * lookup by id and the default menu. The command tests go through answer, error and call, and read
 * a recording backend for window menus, popups, per-entry changes and scripts sent to the page. In
 * the cap tests a submenu adds one entry for itself, plus every entry below it, at each place it
 * stands.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "commands/accelerator.hpp"
#include "commands/menu_model.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// Each case pairs accepted text with the expected accelerator: four modifier flags, then the key
// name. The cases show the flag order: CmdOrCtrl or Ctrl sets the first, Alt or Option the second,
// Shift the third, Super or Cmd the fourth.
TEST(Accelerators, ParseModifiersAndOneKey) {
    struct Case {
        std::string_view text;
        MenuAccelerator want;
    };
    // Key names are normalised: letters become lowercase, Enter becomes Return, Space becomes
    // space, and PageDown becomes Page_Down. Both "Plus" and a bare "+" after a separator give
    // "plus". Spaces around "+" are ignored.
    const Case cases[] = {
        {"CmdOrCtrl+Shift+K", {true, false, true, false, "k"}},
        {"ctrl+q", {true, false, false, false, "q"}},
        {"Alt+F4", {false, true, false, false, "F4"}},
        {"Super+Space", {false, false, false, true, "space"}},
        {"Cmd+Enter", {false, false, false, true, "Return"}},
        {"Ctrl+Plus", {true, false, false, false, "plus"}},
        {"Ctrl++", {true, false, false, false, "plus"}},
        {"Shift+PageDown", {false, false, true, false, "Page_Down"}},
        {"F24", {false, false, false, false, "F24"}},
        {"Option+7", {false, true, false, false, "7"}},
        {"Ctrl + Shift + Z", {true, false, true, false, "z"}},
    };
    // ASSERT stops at the first text that fails to parse, so got.error() is only read when there
    // is an error to read.
    for (const Case& c : cases) {
        auto got = parse_accelerator(c.text);
        ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
        EXPECT_EQ(*got, c.want) << c.text;
    }
}

// Each refused text pairs with the exact error message. Only F1 to F24 are known keys, so F0 and
// F25 are refused. A modifier with no key, a second key, or an unknown modifier word is also
// refused.
TEST(Accelerators, RefuseWhatNoKeyboardCanPress) {
    // "Ctrl++" is accepted above as the plus key, but "Ctrl++A" is read as an empty part between
    // two separators.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ctrl+Shift", "accelerator \"Ctrl+Shift\" has no key"},
        {"", "accelerator \"\" has an empty part"},
        {"Ctrl+A+B", "accelerator \"Ctrl+A+B\" has more than one key"},
        {"Ctrl+Foo", "unknown key \"Foo\" in accelerator \"Ctrl+Foo\""},
        {"F25", "unknown key \"F25\" in accelerator \"F25\""},
        {"F0", "unknown key \"F0\" in accelerator \"F0\""},
        {"Hyper+A", "unknown key \"Hyper\" in accelerator \"Hyper+A\""},
        {"Ctrl++A", "accelerator \"Ctrl++A\" has an empty part"},
    };
    for (const auto& [text, want] : cases) {
        auto got = parse_accelerator(text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error(), want);
    }
}

// Fixture that works on a bare ResourceTable, with no commands or backend, so each test sees only
// the model functions.
class MenuModel : public ::testing::Test {
protected:
    // Builds a MenuNode of the given kind and adds it to the table. An empty id is allowed here;
    // the NodesWithoutAnIdGetOneOfTheirOwn test shows the table then gives the node an id of its
    // own.
    ResourceId node(MenuKind kind, std::string id = {}) {
        MenuNode made;
        made.kind = kind;
        made.id = std::move(id);
        return add_menu_node(table, std::move(made));
    }
    // The container's items as the model lists them; the ClosedItemsDropOutOfEveryMenu test shows
    // that closed items no longer appear.
    std::vector<ResourceId> items(ResourceId container) { return live_items(table, container); }
    // What the container's shown menu would make: {entries, submenu levels}.
    std::pair<std::size_t, std::size_t> counts(ResourceId container) {
        // Dereferences the lookup without checking it, so container must be a live MenuNode in
        // this table.
        const MenuNode& node = **table.get<MenuNode>(container);
        return {node.entries, node.levels};
    }
    // Appends at the end: a nullopt position means after the last item.
    std::expected<void, std::string> put(ResourceId container, std::vector<ResourceId> added) {
        return insert_menu_items(table, container, added, std::nullopt);
    }
    ResourceTable table;
};

using Counts = std::pair<std::size_t, std::size_t>;

// Inserting c at position 1 into [a, b] gives [a, c, b]. For an insert, the valid positions run
// from 0 to the item count, so 3 is the last valid one and 4 is refused.
TEST_F(MenuModel, ItemsGoWhereTheyAreInsertedAndComeOutAgain) {
    const ResourceId menu = node(MenuKind::menu);
    const ResourceId a = node(MenuKind::item), b = node(MenuKind::check), c = node(MenuKind::submenu);
    ASSERT_TRUE(insert_menu_items(table, menu, std::vector{a, b}, std::nullopt).has_value());
    ASSERT_TRUE(insert_menu_items(table, menu, std::vector{c}, 1).has_value());
    EXPECT_EQ(items(menu), (std::vector{a, c, b}));
    EXPECT_EQ(insert_menu_items(table, menu, std::vector{a}, 4).error(),
              "argument \"position\" must be from 0 to 3, not 4");
    // remove_menu_item_at returns the id it took out. Here position 1 holds c.
    EXPECT_EQ(remove_menu_item_at(table, menu, 1).value(), c);
    ASSERT_TRUE(remove_menu_item(table, menu, a).has_value());
    EXPECT_EQ(items(menu), (std::vector{b}));
    // Removing an id that is no longer in the menu is an error, not a no-op.
    EXPECT_FALSE(remove_menu_item(table, menu, a).has_value());
    // With one item left, a removal position can only be 0. Removal, unlike insertion, cannot use
    // the position just past the end.
    EXPECT_EQ(remove_menu_item_at(table, menu, 1).error(), "argument \"position\" must be from 0 to 0, not 1");
}

// A node may stand in more than one container. Closing it through the table's own close removes it
// from all of them.
TEST_F(MenuModel, ClosedItemsDropOutOfEveryMenu) {
    const ResourceId first = node(MenuKind::menu), second = node(MenuKind::submenu);
    const ResourceId shared = node(MenuKind::item), kept = node(MenuKind::item);
    insert_menu_items(table, first, std::vector{shared, kept}, std::nullopt).value();
    insert_menu_items(table, second, std::vector{shared}, std::nullopt).value();
    table.close(shared).value();
    EXPECT_EQ(items(first), (std::vector{kept}));
    EXPECT_TRUE(items(second).empty());
    // Positions count the items that are left.
    EXPECT_EQ(remove_menu_item_at(table, first, 0).value(), kept);
}

// The refusals in turn: a menu cannot be an item; inner already sits in outer, so outer inside
// inner would be a cycle; a submenu cannot hold itself; an item cannot hold anything.
TEST_F(MenuModel, NoMenuInsideAMenuAndNoSubmenuInsideItself) {
    const ResourceId menu = node(MenuKind::menu), outer = node(MenuKind::submenu), inner = node(MenuKind::submenu);
    const ResourceId item = node(MenuKind::item);
    insert_menu_items(table, outer, std::vector{inner}, std::nullopt).value();
    EXPECT_FALSE(insert_menu_items(table, outer, std::vector{menu}, std::nullopt).has_value());
    EXPECT_FALSE(insert_menu_items(table, inner, std::vector{outer}, std::nullopt).has_value());
    EXPECT_FALSE(insert_menu_items(table, outer, std::vector{outer}, std::nullopt).has_value());
    EXPECT_FALSE(insert_menu_items(table, item, std::vector{inner}, std::nullopt).has_value());
    // A refused batch changes nothing.
    EXPECT_FALSE(insert_menu_items(table, inner, std::vector{item, outer}, std::nullopt).has_value());
    // The batch failed only on outer, yet item was not added either. Each insert is checked whole
    // before anything changes.
    EXPECT_TRUE(items(inner).empty());
    // The same submenu twice side by side is no cycle.
    EXPECT_TRUE(insert_menu_items(table, menu, std::vector{outer, outer}, std::nullopt).has_value());
}

// inner holds a and b, so it counts (2, 0). menu holds inner twice, so it counts 2 × (1 + 2) = 6
// entries and 1 level. Appending a to inner makes 2 × (1 + 3) = 8.
TEST_F(MenuModel, CountsFollowNestingSharingAndRemoval) {
    const ResourceId menu = node(MenuKind::menu), outer = node(MenuKind::submenu), inner = node(MenuKind::submenu);
    const ResourceId a = node(MenuKind::item), b = node(MenuKind::check);
    put(inner, {a, b}).value();
    put(menu, {inner, inner}).value();  // one submenu at two places
    EXPECT_EQ(counts(inner), Counts(2, 0));
    EXPECT_EQ(counts(menu), Counts(6, 1));
    put(inner, {a}).value();  // reaches both places
    EXPECT_EQ(counts(menu), Counts(8, 1));
    // outer holds inner, so it counts 1 + 3 = 4 entries and 1 level. Adding outer to menu gives 8
    // + 1 + 4 = 13 entries and 2 levels, because outer and inner are nested.
    put(outer, {inner}).value();
    put(menu, {outer}).value();  // and a third, one level deeper
    EXPECT_EQ(counts(outer), Counts(4, 1));
    EXPECT_EQ(counts(menu), Counts(13, 2));

    // Only one of menu's two inner places is removed: 13 − 4 = 9. outer still nests inner, so menu
    // keeps 2 levels.
    remove_menu_item(table, menu, inner).value();
    EXPECT_EQ(counts(menu), Counts(9, 2));
    // With outer emptied, menu holds one inner (4) and an empty outer (1), which gives 5 entries.
    // Only one submenu level is left.
    EXPECT_EQ(remove_menu_item_at(table, outer, 0).value(), inner);
    EXPECT_EQ(counts(outer), Counts(0, 0));
    EXPECT_EQ(counts(menu), Counts(5, 1));

    // Closing takes a node out at every place it stood, inside what holds it too.
    close_menu_node(table, a).value();
    EXPECT_EQ(counts(inner), Counts(1, 0));
    EXPECT_EQ(counts(menu), Counts(3, 1));
    // What is left is the empty outer, one entry and one level. Closing inner again fails because
    // it is already gone.
    close_menu_node(table, inner).value();
    EXPECT_EQ(counts(menu), Counts(1, 1));
    EXPECT_FALSE(close_menu_node(table, inner).has_value());
}

// shared holds 999 copies of one leaf. Standing twice in menu, it gives 2 × (1 + 999) = 2000
// entries, exactly max_menu_entries.
TEST_F(MenuModel, TheEntryCapCountsEveryPlaceAndRefusesOnePastIt) {
    const ResourceId menu = node(MenuKind::menu), shared = node(MenuKind::submenu), leaf = node(MenuKind::item);
    put(shared, std::vector(999, leaf)).value();
    // Two places of 1 + 999 entries each: exactly the cap.
    ASSERT_TRUE(put(menu, {shared, shared}).has_value());
    EXPECT_EQ(counts(menu), Counts(max_menu_entries, 1));
    // One more inside the shared submenu is two more in the menu, which is never shown.
    EXPECT_EQ(put(shared, {leaf}).error(),
              "this would give menu " + std::to_string(menu) +
                  " 2002 entries, more than 2000 (an entry counts at every place it stands, shown or not)");
    EXPECT_EQ(items(shared).size(), 999u);
    EXPECT_EQ(counts(shared), Counts(999, 0));
    EXPECT_EQ(counts(menu), Counts(max_menu_entries, 1));

    // A flat submenu shows that the cap itself is allowed and only one past it is refused: 2000
    // fits, 2001 does not.
    const ResourceId flat = node(MenuKind::submenu);
    ASSERT_TRUE(put(flat, std::vector(max_menu_entries, leaf)).has_value());
    EXPECT_EQ(put(flat, {leaf}).error(),
              "this would give submenu " + std::to_string(flat) +
                  " 2001 entries, more than 2000 (an entry counts at every place it stands, shown or not)");
    EXPECT_EQ(items(flat).size(), max_menu_entries);
}

// Each pass wraps chain in a new submenu. After the loop, chain has max_menu_nesting levels below
// it, and just as many entries, since each level is a single submenu entry.
TEST_F(MenuModel, SubmenusNestAtMostThirtyTwoLevelsBelowAMenu) {
    ResourceId chain = node(MenuKind::submenu);
    std::vector<ResourceId> levels{chain};  // levels[k] has k levels of submenus below it
    for (std::size_t depth = 1; depth <= max_menu_nesting; ++depth) {
        const ResourceId above = node(MenuKind::submenu);
        put(above, {chain}).value();
        chain = above;
        levels.push_back(chain);
    }
    EXPECT_EQ(counts(chain), Counts(max_menu_nesting, max_menu_nesting));
    const ResourceId menu = node(MenuKind::menu);
    // A submenu with 31 levels below it, plus its own level, nests 32 deep in the menu, which is
    // allowed. chain would make 33.
    ASSERT_TRUE(put(menu, {levels[max_menu_nesting - 1]}).has_value());
    EXPECT_EQ(put(menu, {chain}).error(),
              "this would nest submenus 33 levels deep in menu " + std::to_string(menu) + ", more than 32");
    // Deepening what the menu holds already is refused the same way.
    const ResourceId deeper = node(MenuKind::submenu);
    // levels[0] is the bottom of the chain the menu already holds. Giving it a child makes the
    // held chain 33 deep, so the insert fails and levels[0] stays empty.
    EXPECT_TRUE(put(levels[0], {deeper}).error().starts_with("this would nest submenus 33 levels deep in "));
    EXPECT_TRUE(items(levels[0]).empty());
}

// Each level ten copies of the level below, appended once per level into a submenu nobody
// shows: the fourth level would make 11,110 entries and is refused at once.
TEST_F(MenuModel, TenfoldLevelsAreRefusedWhereTheyPassTheCap) {
    // The first level holds 10 items, which counts (10, 0). The second counts 10 × (1 + 10) = 110
    // with 1 level, and the third counts 10 × (1 + 110) = 1110 with 2 levels.
    ResourceId below = node(MenuKind::item);
    for (std::size_t depth = 1; depth <= 3; ++depth) {
        const ResourceId level = node(MenuKind::submenu);
        put(level, std::vector(10, below)).value();
        below = level;
    }
    EXPECT_EQ(counts(below), Counts(1110, 2));
    const ResourceId fourth = node(MenuKind::submenu);
    // The fourth would count 10 × (1 + 1110) = 11110. This is refused even though no menu holds
    // it, and it is left with no items.
    EXPECT_EQ(put(fourth, std::vector(10, below)).error(),
              "this would give submenu " + std::to_string(fourth) +
                  " 11110 entries, more than 2000 (an entry counts at every place it stands, shown or not)");
    EXPECT_EQ(counts(fourth), Counts(0, 0));
}

// Two items share the id "open": one inside the "file" submenu, one after it in the menu. The
// depth-first search finds the nested one first because "file" comes first.
TEST_F(MenuModel, FindSearchesSubmenusDepthFirst) {
    const ResourceId menu = node(MenuKind::menu), file = node(MenuKind::submenu, "file");
    const ResourceId open = node(MenuKind::item, "open"), late = node(MenuKind::item, "open");
    insert_menu_items(table, file, std::vector{open}, std::nullopt).value();
    insert_menu_items(table, menu, std::vector{file, late}, std::nullopt).value();
    EXPECT_EQ(find_menu_item(table, menu, "open"), open);
    // The search matches submenus by id too, not only leaf items. An id that is not found gives
    // nullopt rather than an error.
    EXPECT_EQ(find_menu_item(table, menu, "file"), file);
    EXPECT_EQ(find_menu_item(table, menu, "nothing"), std::nullopt);
}

TEST_F(MenuModel, NodesWithoutAnIdGetOneOfTheirOwn) {
    const ResourceId a = node(MenuKind::item), b = node(MenuKind::item);
    // Both nodes were made with an empty id. Each ends up with a non-empty id, and the two ids
    // differ.
    EXPECT_FALSE((*table.get<MenuNode>(a))->id.empty());
    EXPECT_NE((*table.get<MenuNode>(a))->id, (*table.get<MenuNode>(b))->id);
}

TEST_F(MenuModel, DefaultMenuHasTheUsualSubmenus) {
    // The name passed here appears in the Help submenu's first entry as "About <name>".
    const auto menu = make_default_menu(table, "quorvanell-studio");
    const MenuView view = menu_view(table, menu.value());
    std::vector<std::string> titles;
    for (const MenuEntryView& entry : view.items) titles.push_back(entry.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
    // Edit is the second top-level entry. Its seven entries include a separator at index 2 and, at
    // index 4, the predefined copy action bound to Ctrl+C.
    const MenuEntryView& edit = view.items[1];
    ASSERT_EQ(edit.items.size(), 7u);
    EXPECT_EQ(edit.items[2].kind, MenuEntryView::Kind::separator);
    EXPECT_EQ(edit.items[4].action, PredefinedAction::copy);
    EXPECT_EQ(edit.items[4].accelerator, (MenuAccelerator{true, false, false, false, "c"}));
    EXPECT_EQ(view.items[4].items[0].text, "About quorvanell-studio");
}

// Fixture that sends commands through the command layer. answer gives a command's result, error
// its error text, and call the raw expected. backend records what the window system was asked to
// show.
class MenuCommands : public testing::CommandTest {
protected:
    // Wraps "menu" "new". Kind-specific settings go in an "options" object, empty by default.
    json make(std::string_view kind, json options = json::object()) {
        return answer("menu", "new", {{"kind", kind}, {"options", std::move(options)}});
    }
};

// The answer to "new" carries the resource id as "rid" and the node's id. A predefined copy item
// gets the text "Copy" without one being given.
TEST_F(MenuCommands, NewAnswersRidAndId) {
    const json item = make("item", {{"id", "save"}, {"text", "Save"}, {"accelerator", "Ctrl+S"}});
    EXPECT_EQ(item["id"], "save");
    EXPECT_EQ(answer("menu", "text", {{"rid", item["rid"]}}), "Save");
    const json copy = make("predefined", {{"item", "copy"}});
    EXPECT_EQ(answer("menu", "text", {{"rid", copy["rid"]}}), "Copy");
    const json menu = make("menu", {{"items", {item["rid"], copy["rid"]}}});
    // "items" lists each child's rid, id and kind. The predefined item reports the id it was
    // given, since none was passed.
    EXPECT_EQ(answer("menu", "items", {{"rid", menu["rid"]}}),
              (json{{{"rid", item["rid"]}, {"id", "save"}, {"kind", "item"}},
                    {{"rid", copy["rid"]}, {"id", copy["id"]}, {"kind", "predefined"}}}));
    EXPECT_EQ(answer("menu", "get", {{"rid", menu["rid"]}, {"id", "save"}})["rid"], item["rid"]);
    // An unknown id gives null rather than an error.
    EXPECT_EQ(answer("menu", "get", {{"rid", menu["rid"]}, {"id", "nope"}}), nullptr);
}

// Both a new accelerator and null are accepted. Null clears the accelerator; nothing is read back
// here.
TEST_F(MenuCommands, ItemStateIsReadAndChanged) {
    const json check = make("check", {{"text", "Wrap"}, {"checked", true}});
    const json rid = check["rid"];
    EXPECT_EQ(answer("menu", "is_checked", {{"rid", rid}}), true);
    answer("menu", "set_checked", {{"rid", rid}, {"checked", false}});
    EXPECT_EQ(answer("menu", "is_checked", {{"rid", rid}}), false);
    answer("menu", "set_enabled", {{"rid", rid}, {"enabled", false}});
    EXPECT_EQ(answer("menu", "is_enabled", {{"rid", rid}}), false);
    answer("menu", "set_text", {{"rid", rid}, {"text", "Wrap lines"}});
    EXPECT_EQ(answer("menu", "text", {{"rid", rid}}), "Wrap lines");
    answer("menu", "set_accelerator", {{"rid", rid}, {"accelerator", "Alt+Z"}});
    answer("menu", "set_accelerator", {{"rid", rid}, {"accelerator", nullptr}});
}

TEST_F(MenuCommands, WindowMenuFollowsChangesAndActivationReachesThePage) {
    const json item = make("item", {{"id", "hello"}, {"text", "Hello"}});
    const json check = make("check", {{"id", "wrap"}, {"text", "Wrap"}});
    const json sub = make("submenu", {{"text", "File"}, {"items", {item["rid"], check["rid"]}}});
    const json menu = make("menu", {{"items", {sub["rid"]}}});
    // Setting the window menu answers null when the window had no menu before. The backend then
    // holds a menu for the "main" window.
    EXPECT_EQ(answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}}), nullptr);
    ASSERT_TRUE(backend.window_menus["main"].has_value());
    EXPECT_EQ(backend.window_menus["main"]->items.at(0).items.at(0).text, "Hello");

    // A later text change reaches the menu already shown, without setting it again.
    answer("menu", "set_text", {{"rid", item["rid"]}, {"text", "Hi"}});
    EXPECT_EQ(backend.window_menus["main"]->items.at(0).items.at(0).text, "Hi");

    // After listening for "menu:activated", activating an item sends one script to the page that
    // carries the item's id as JSON.
    answer("event", "listen", {{"event", "menu:activated"}, {"handler", 3}});
    backend.activate("main", item["rid"].get<std::uint32_t>());
    ASSERT_EQ(backend.scripts.size(), 1u);
    EXPECT_NE(backend.scripts[0].second.find(R"({\"id\":\"hello\"})"), std::string::npos) << backend.scripts[0].second;
    // Activating the check item, made unchecked, leaves it checked.
    backend.activate("main", check["rid"].get<std::uint32_t>());
    EXPECT_EQ(answer("menu", "is_checked", {{"rid", check["rid"]}}), true);

    // A second menu takes the first one's place, which the answer names.
    const json other = make("menu");
    EXPECT_EQ(answer("menu", "set_as_window_menu", {{"rid", other["rid"]}}),
              (json{{"rid", menu["rid"]}, {"id", menu["id"]}}));
}

// A popup with "at" goes to that physical position. Without one, the position is nullopt. With no
// window named, "main" is used.
TEST_F(MenuCommands, PopupGoesToTheNamedWindowAtThePosition) {
    const json menu = make("menu", {{"items", {make("predefined", {{"item", "paste"}})["rid"]}}});
    answer("menu", "popup", {{"rid", menu["rid"]}, {"at", {{"x", 10}, {"y", 20}}}});
    answer("menu", "popup", {{"rid", menu["rid"]}});
    ASSERT_EQ(backend.popups.size(), 2u);
    EXPECT_EQ(backend.popups[0].window, "main");
    EXPECT_EQ(backend.popups[0].at, (PhysicalPosition{10, 20}));
    EXPECT_EQ(backend.popups[1].at, std::nullopt);
    EXPECT_EQ(backend.popups[0].menu.items.at(0).action, PredefinedAction::paste);
}

// These two commands accept a submenu and answer null, and no window menu is set. An item is still
// refused.
TEST_F(MenuCommands, MacOsOnlyCommandsAcceptASubmenuAndDoNothing) {
    const json sub = make("submenu", {{"text", "Help"}});
    EXPECT_EQ(answer("menu", "set_as_help_menu_for_nsapp", {{"rid", sub["rid"]}}), nullptr);
    EXPECT_EQ(answer("menu", "set_as_windows_menu_for_nsapp", {{"rid", sub["rid"]}}), nullptr);
    EXPECT_TRUE(backend.window_menus.empty());
    const json item = make("item", {{"text", "x"}});
    EXPECT_FALSE(call("menu", "set_as_help_menu_for_nsapp", {{"rid", item["rid"]}}).has_value());
}

// Each case runs one menu command that must fail and compares its error text exactly. The texts
// name the bad argument, the allowed values or the kind the resource really has.
TEST_F(MenuCommands, BadArgumentsAreNamed) {
    const json item = make("item", {{"text", "x"}});
    const json menu = make("menu");
    const std::string item_rid = item["rid"].dump(), menu_rid = menu["rid"].dump();
    struct Case {
        std::string_view command;
        json args;
        std::string want;
    };
    const Case cases[] = {
        {"new", {{"kind", "Button"}},
         "argument \"kind\" must be \"menu\", \"submenu\", \"item\", \"check\", \"icon\" or \"predefined\", not "
         "\"Button\""},
        {"new", {{"kind", "item"}}, "missing argument \"text\""},
        {"new", {{"kind", "item"}, {"options", {{"text", "x"}, {"accelerator", "Ctrl+Nope"}}}},
         "argument \"accelerator\": unknown key \"Nope\" in accelerator \"Ctrl+Nope\""},
        {"new", {{"kind", "predefined"}, {"options", {{"item", "launch"}}}},
         "argument \"item\" must be one of \"separator\", \"copy\", \"cut\", \"paste\", \"select_all\", \"undo\", "
         "\"redo\", \"minimize\", \"maximize\", \"fullscreen\", \"hide\", \"close_window\", \"quit\", \"about\", not "
         "\"launch\""},
        {"new", {{"kind", "menu"}, {"options", {{"items", {menu["rid"]}}}}},
         "argument \"items\": resource " + menu_rid + " is a menu, which cannot be an item; use a submenu"},
        {"new", {{"kind", "menu"}, {"options", 5}}, "argument \"options\" must be an object, not a number"},
        {"append", {{"rid", item["rid"]}, {"items", menu["rid"]}},
         "resource " + item_rid + " is an item, not a menu or submenu"},
        {"append", {{"rid", menu["rid"]}, {"items", "x"}},
         "argument \"items\" must be a resource id or an array of resource ids"},
        {"insert", {{"rid", menu["rid"]}, {"items", item["rid"]}}, "missing argument \"position\""},
        {"remove_at", {{"rid", menu["rid"]}, {"position", 0}}, "argument \"position\": the menu has no items"},
        {"is_checked", {{"rid", item["rid"]}}, "resource " + item_rid + " is an item, not a check item"},
        {"text", {{"rid", menu["rid"]}}, "resource " + menu_rid + " is a menu, which has no text"},
        {"set_icon", {{"rid", item["rid"]}, {"icon", nullptr}}, "resource " + item_rid + " is an item, not an icon item"},
        {"popup", {{"rid", menu["rid"]}, {"label", "ghost"}}, "argument \"label\" names no open window: \"ghost\""},
        {"popup", {{"rid", menu["rid"]}, {"at", {{"x", 1}}}}, "argument \"at\" must be a position {x, y} in whole pixels"},
        {"set_as_window_menu", {{"rid", 99999}}, "no resource with id 99999 (unknown or already closed)"},
    };
    // The command and its arguments are printed on failure so the failing case can be found.
    for (const Case& c : cases) EXPECT_EQ(error("menu", c.command, c.args), c.want) << c.command << " " << c.args;
}

// Every byte of the 64 × 64 RGBA image is 9, so any scaled copy must also be all 9s.
TEST_F(MenuCommands, IconItemsKeepASmallCopyOfTheirImage) {
    const json image = answer("image", "new", {{"rgba", json(std::vector<int>(64 * 64 * 4, 9))}, {"width", 64},
                                               {"height", 64}});
    const json icon = make("icon", {{"text", "Pic"}, {"icon", image}});
    // Closing the image before the menu is shown checks that the icon item does not depend on the
    // image resource staying open.
    answer("resources", "close", {{"rid", image}});  // the item keeps its own pixels
    const json menu = make("menu", {{"items", {icon["rid"]}}});
    answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}});
    const auto& shown = backend.window_menus["main"]->items.at(0);
    ASSERT_TRUE(shown.icon.has_value());
    // The shown icon still names the image's rid, but its own pixel copy is 32 × 32.
    EXPECT_EQ(shown.icon->image, image.get<std::uint32_t>());  // the backend shares one picture per image
    EXPECT_EQ((std::pair{shown.icon->pixels.width, shown.icon->pixels.height}), (std::pair{32u, 32u}));
    const auto pixels = shown.icon->pixels.pixels();
    EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t byte) { return byte == 9; }));
    // Once the image is closed, it can no longer be used to set an icon.
    EXPECT_EQ(error("menu", "set_icon", {{"rid", icon["rid"]}, {"icon", image}}),
              "argument \"icon\": no resource with id " + image.dump() + " (unknown or already closed)");
}

// The parts of a shown entry that the window system shows.
json shape(const std::vector<MenuEntryView>& entries) {
    // For each entry, records rid, text, enabled, checked, the accelerator key or "", the icon's
    // image id or 0, and its children, recursively. Two menus can then be compared on what is
    // shown, ignoring everything else.
    json shown = json::array();
    for (const MenuEntryView& entry : entries) {
        shown.push_back({entry.resource, entry.text, entry.enabled, entry.checked,
                         entry.accelerator ? entry.accelerator->key : "", entry.icon ? entry.icon->image : 0,
                         shape(entry.items)});
    }
    return shown;
}

TEST_F(MenuCommands, ChangesReachTheShownMenuOneEntryAtATime) {
    const json hello = make("item", {{"id", "hello"}, {"text", "Hello"}});
    const json wrap = make("check", {{"text", "Wrap"}});
    const json gone = make("item", {{"text", "Gone"}});
    const json file = make("submenu", {{"text", "File"}, {"items", {hello["rid"], gone["rid"], wrap["rid"]}}});
    const json menu = make("menu", {{"items", {file["rid"]}}});
    // The window menu is set once here. Every later command changes it in place.
    answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}});
    const json later = make("item", {{"text", "Later"}});
    // hello now also stands in Edit, so the later set_text reaches two shown entries.
    const json edit = make("submenu", {{"text", "Edit"}, {"items", {hello["rid"]}}});
    answer("menu", "append", {{"rid", menu["rid"]}, {"items", edit["rid"]}});
    answer("resources", "close", {{"rid", gone["rid"]}});
    // After gone is closed, File holds [hello, wrap]. Inserting at 1 gives [hello, later, wrap];
    // remove_at 0 then leaves [later, wrap]; prepend gives [hello, later, wrap] again.
    answer("menu", "insert", {{"rid", file["rid"]}, {"items", later["rid"]}, {"position", 1}});
    answer("menu", "set_text", {{"rid", hello["rid"]}, {"text", "Hi"}});  // shown in two places
    answer("menu", "set_checked", {{"rid", wrap["rid"]}, {"checked", true}});
    answer("menu", "set_enabled", {{"rid", file["rid"]}, {"enabled", false}});
    answer("menu", "set_accelerator", {{"rid", later["rid"]}, {"accelerator", "Ctrl+L"}});
    answer("menu", "remove_at", {{"rid", file["rid"]}, {"position", 0}});
    answer("menu", "prepend", {{"rid", file["rid"]}, {"items", hello["rid"]}});
    answer("menu", "remove", {{"rid", menu["rid"]}, {"item", edit["rid"]}});

    // The whole menu was sent to the backend only once. The ten changes after it arrived as entry
    // changes, of which at least nine are required.
    EXPECT_EQ(backend.whole_menus_shown, 1);
    EXPECT_GE(backend.entry_changes, 9);
    // After all the changes, the shown menu matches the model's own view of the menu.
    EXPECT_EQ(shape(backend.window_menus["main"]->items), shape(menu_view(runtime.resources(), menu["rid"]).items));
    EXPECT_EQ(shape(backend.window_menus["main"]->items.at(0).items).size(), 3u);
}

TEST_F(MenuCommands, APageHoldsABoundedNumberOfMenuNodes) {
    const json item = {{"kind", "item"}, {"options", {{"text", "x"}}}};
    json last;
    // Fills the "main" page with exactly max_menu_nodes_per_page nodes, keeping the last answer so
    // it can be closed later.
    for (std::size_t i = 0; i < max_menu_nodes_per_page; ++i) last = answer("menu", "new", item);
    const std::string refused =
        "too many menus and menu items: this page holds 10000 of at most 10000; close the ones it no longer needs";
    EXPECT_EQ(error("menu", "new", item), refused);
    // create_default is refused the same way, since it would also add nodes.
    EXPECT_EQ(error("menu", "create_default"), refused);
    // Another page has its own room; a closed node makes room again.
    runtime.window_created("other");
    EXPECT_TRUE(call("menu", "new", item, "other").has_value());
    answer("resources", "close", {{"rid", last["rid"]}});
    EXPECT_TRUE(call("menu", "new", item).has_value());
}

TEST_F(MenuCommands, AChangePastTheCapsLeavesTheShownMenuAsItWas) {
    const json leaf = make("item", {{"text", "leaf"}});
    // Builds the cap case through commands: menu holds shared twice, so it shows 2 × (1 + 999) =
    // 2000 entries.
    const json shared = make("submenu", {{"text", "shared"}, {"items", std::vector(999, leaf["rid"])}});
    const json menu = make("menu", {{"items", {shared["rid"], shared["rid"]}}});
    answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}});
    const json before = shape(backend.window_menus["main"]->items);
    const int changes = backend.entry_changes;
    // The refused append sends no entry change, and the shown menu keeps its shape.
    EXPECT_TRUE(error("menu", "append", {{"rid", shared["rid"]}, {"items", leaf["rid"]}})
                    .starts_with("this would give menu " + menu["rid"].dump() + " 2002 entries"));
    EXPECT_EQ(backend.entry_changes, changes);
    EXPECT_EQ(shape(backend.window_menus["main"]->items), before);

    // A closed item leaves room at every place it stood.
    answer("resources", "close", {{"rid", leaf["rid"]}});
    const json other = make("item", {{"text", "other"}});
    EXPECT_EQ(answer("menu", "append", {{"rid", shared["rid"]}, {"items", std::vector(999, other["rid"])}}), nullptr);
    EXPECT_EQ(shape(backend.window_menus["main"]->items), shape(menu_view(runtime.resources(), menu["rid"]).items));

    // A new node whose items pass the caps is never made.
    make("submenu", {{"text", "flat"}, {"items", std::vector(max_menu_entries, other["rid"])}});
    const std::size_t held = runtime.resources().count_owned<MenuNode>("main");
    EXPECT_EQ(error("menu", "new", {{"kind", "submenu"}, {"options", {{"items", std::vector(2001, other["rid"])}}}}),
              "argument \"items\": this would give the new submenu 2001 entries, more than 2000 (an entry counts at "
              "every place it stands, shown or not)");
    EXPECT_EQ(runtime.resources().count_owned<MenuNode>("main"), held);
}

}  // namespace
}  // namespace tenon
