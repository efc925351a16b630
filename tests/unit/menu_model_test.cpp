#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "commands/accelerator.hpp"
#include "commands/menu_model.hpp"

namespace tenon {
namespace {

using nlohmann::json;

TEST(Accelerators, ParseModifiersAndOneKey) {
    struct Case {
        std::string_view text;
        MenuAccelerator want;
    };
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
    for (const Case& c : cases) {
        auto got = parse_accelerator(c.text);
        ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
        EXPECT_EQ(*got, c.want) << c.text;
    }
}

TEST(Accelerators, RefuseWhatNoKeyboardCanPress) {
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

class MenuModel : public ::testing::Test {
protected:
    ResourceId node(MenuKind kind, std::string id = {}) {
        MenuNode made;
        made.kind = kind;
        made.id = std::move(id);
        return add_menu_node(table, std::move(made));
    }
    std::vector<ResourceId> items(ResourceId container) { return live_items(table, container); }
    ResourceTable table;
};

TEST_F(MenuModel, ItemsGoWhereTheyAreInsertedAndComeOutAgain) {
    const ResourceId menu = node(MenuKind::menu);
    const ResourceId a = node(MenuKind::item), b = node(MenuKind::check), c = node(MenuKind::submenu);
    ASSERT_TRUE(insert_menu_items(table, menu, std::vector{a, b}, std::nullopt).has_value());
    ASSERT_TRUE(insert_menu_items(table, menu, std::vector{c}, 1).has_value());
    EXPECT_EQ(items(menu), (std::vector{a, c, b}));
    EXPECT_EQ(insert_menu_items(table, menu, std::vector{a}, 4).error(),
              "argument \"position\" must be from 0 to 3, not 4");
    EXPECT_EQ(remove_menu_item_at(table, menu, 1).value(), c);
    ASSERT_TRUE(remove_menu_item(table, menu, a).has_value());
    EXPECT_EQ(items(menu), (std::vector{b}));
    EXPECT_FALSE(remove_menu_item(table, menu, a).has_value());
    EXPECT_EQ(remove_menu_item_at(table, menu, 1).error(), "argument \"position\" must be from 0 to 0, not 1");
}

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
    EXPECT_TRUE(items(inner).empty());
    // The same submenu twice side by side is no cycle.
    EXPECT_TRUE(insert_menu_items(table, menu, std::vector{outer, outer}, std::nullopt).has_value());
}

TEST_F(MenuModel, FindSearchesSubmenusDepthFirst) {
    const ResourceId menu = node(MenuKind::menu), file = node(MenuKind::submenu, "file");
    const ResourceId open = node(MenuKind::item, "open"), late = node(MenuKind::item, "open");
    insert_menu_items(table, file, std::vector{open}, std::nullopt).value();
    insert_menu_items(table, menu, std::vector{file, late}, std::nullopt).value();
    EXPECT_EQ(find_menu_item(table, menu, "open"), open);
    EXPECT_EQ(find_menu_item(table, menu, "file"), file);
    EXPECT_EQ(find_menu_item(table, menu, "nothing"), std::nullopt);
}

TEST_F(MenuModel, NodesWithoutAnIdGetOneOfTheirOwn) {
    const ResourceId a = node(MenuKind::item), b = node(MenuKind::item);
    EXPECT_FALSE((*table.get<MenuNode>(a))->id.empty());
    EXPECT_NE((*table.get<MenuNode>(a))->id, (*table.get<MenuNode>(b))->id);
}

TEST_F(MenuModel, DefaultMenuHasTheUsualSubmenus) {
    const auto menu = make_default_menu(table, "quorvanell-studio");
    const MenuView view = menu_view(table, menu.value());
    std::vector<std::string> titles;
    for (const MenuEntryView& entry : view.items) titles.push_back(entry.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
    const MenuEntryView& edit = view.items[1];
    ASSERT_EQ(edit.items.size(), 7u);
    EXPECT_EQ(edit.items[2].kind, MenuEntryView::Kind::separator);
    EXPECT_EQ(edit.items[4].action, PredefinedAction::copy);
    EXPECT_EQ(edit.items[4].accelerator, (MenuAccelerator{true, false, false, false, "c"}));
    EXPECT_EQ(view.items[4].items[0].text, "About quorvanell-studio");
}

class MenuCommands : public testing::CommandTest {
protected:
    json make(std::string_view kind, json options = json::object()) {
        return answer("menu", "new", {{"kind", kind}, {"options", std::move(options)}});
    }
};

TEST_F(MenuCommands, NewAnswersRidAndId) {
    const json item = make("item", {{"id", "save"}, {"text", "Save"}, {"accelerator", "Ctrl+S"}});
    EXPECT_EQ(item["id"], "save");
    EXPECT_EQ(answer("menu", "text", {{"rid", item["rid"]}}), "Save");
    const json copy = make("predefined", {{"item", "copy"}});
    EXPECT_EQ(answer("menu", "text", {{"rid", copy["rid"]}}), "Copy");
    const json menu = make("menu", {{"items", {item["rid"], copy["rid"]}}});
    EXPECT_EQ(answer("menu", "items", {{"rid", menu["rid"]}}),
              (json{{{"rid", item["rid"]}, {"id", "save"}, {"kind", "item"}},
                    {{"rid", copy["rid"]}, {"id", copy["id"]}, {"kind", "predefined"}}}));
    EXPECT_EQ(answer("menu", "get", {{"rid", menu["rid"]}, {"id", "save"}})["rid"], item["rid"]);
    EXPECT_EQ(answer("menu", "get", {{"rid", menu["rid"]}, {"id", "nope"}}), nullptr);
}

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
    EXPECT_EQ(answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}}), nullptr);
    ASSERT_TRUE(backend.window_menus["main"].has_value());
    EXPECT_EQ(backend.window_menus["main"]->items.at(0).items.at(0).text, "Hello");

    answer("menu", "set_text", {{"rid", item["rid"]}, {"text", "Hi"}});
    EXPECT_EQ(backend.window_menus["main"]->items.at(0).items.at(0).text, "Hi");

    answer("event", "listen", {{"event", "menu:activated"}, {"handler", 3}});
    backend.activate("main", item["rid"].get<std::uint32_t>());
    ASSERT_EQ(backend.scripts.size(), 1u);
    EXPECT_NE(backend.scripts[0].second.find(R"({\"id\":\"hello\"})"), std::string::npos) << backend.scripts[0].second;
    backend.activate("main", check["rid"].get<std::uint32_t>());
    EXPECT_EQ(answer("menu", "is_checked", {{"rid", check["rid"]}}), true);

    // A second menu takes the first one's place, which the answer names.
    const json other = make("menu");
    EXPECT_EQ(answer("menu", "set_as_window_menu", {{"rid", other["rid"]}}),
              (json{{"rid", menu["rid"]}, {"id", menu["id"]}}));
}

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

TEST_F(MenuCommands, MacOsOnlyCommandsAcceptASubmenuAndDoNothing) {
    const json sub = make("submenu", {{"text", "Help"}});
    EXPECT_EQ(answer("menu", "set_as_help_menu_for_nsapp", {{"rid", sub["rid"]}}), nullptr);
    EXPECT_EQ(answer("menu", "set_as_windows_menu_for_nsapp", {{"rid", sub["rid"]}}), nullptr);
    EXPECT_TRUE(backend.window_menus.empty());
    const json item = make("item", {{"text", "x"}});
    EXPECT_FALSE(call("menu", "set_as_help_menu_for_nsapp", {{"rid", item["rid"]}}).has_value());
}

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
    for (const Case& c : cases) EXPECT_EQ(error("menu", c.command, c.args), c.want) << c.command << " " << c.args;
}

TEST_F(MenuCommands, IconItemsKeepASmallCopyOfTheirImage) {
    const json image = answer("image", "new", {{"rgba", json(std::vector<int>(64 * 64 * 4, 9))}, {"width", 64},
                                               {"height", 64}});
    const json icon = make("icon", {{"text", "Pic"}, {"icon", image}});
    answer("resources", "close", {{"rid", image}});  // the item keeps its own pixels
    const json menu = make("menu", {{"items", {icon["rid"]}}});
    answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}});
    const auto& shown = backend.window_menus["main"]->items.at(0);
    ASSERT_TRUE(shown.icon.has_value());
    EXPECT_EQ(shown.icon->image, image.get<std::uint32_t>());  // the backend shares one picture per image
    EXPECT_EQ((std::pair{shown.icon->pixels.width, shown.icon->pixels.height}), (std::pair{32u, 32u}));
    const auto pixels = shown.icon->pixels.pixels();
    EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t byte) { return byte == 9; }));
    EXPECT_EQ(error("menu", "set_icon", {{"rid", icon["rid"]}, {"icon", image}}),
              "argument \"icon\": no resource with id " + image.dump() + " (unknown or already closed)");
}

// The parts of a shown entry that the window system shows.
json shape(const std::vector<MenuEntryView>& entries) {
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
    answer("menu", "set_as_window_menu", {{"rid", menu["rid"]}});
    const json later = make("item", {{"text", "Later"}});
    const json edit = make("submenu", {{"text", "Edit"}, {"items", {hello["rid"]}}});
    answer("menu", "append", {{"rid", menu["rid"]}, {"items", edit["rid"]}});
    answer("resources", "close", {{"rid", gone["rid"]}});
    answer("menu", "insert", {{"rid", file["rid"]}, {"items", later["rid"]}, {"position", 1}});
    answer("menu", "set_text", {{"rid", hello["rid"]}, {"text", "Hi"}});  // shown in two places
    answer("menu", "set_checked", {{"rid", wrap["rid"]}, {"checked", true}});
    answer("menu", "set_enabled", {{"rid", file["rid"]}, {"enabled", false}});
    answer("menu", "set_accelerator", {{"rid", later["rid"]}, {"accelerator", "Ctrl+L"}});
    answer("menu", "remove_at", {{"rid", file["rid"]}, {"position", 0}});
    answer("menu", "prepend", {{"rid", file["rid"]}, {"items", hello["rid"]}});
    answer("menu", "remove", {{"rid", menu["rid"]}, {"item", edit["rid"]}});

    EXPECT_EQ(backend.whole_menus_shown, 1);
    EXPECT_GE(backend.entry_changes, 9);
    EXPECT_EQ(shape(backend.window_menus["main"]->items), shape(menu_view(runtime.resources(), menu["rid"]).items));
    EXPECT_EQ(shape(backend.window_menus["main"]->items.at(0).items).size(), 3u);
}

TEST_F(MenuCommands, APageHoldsABoundedNumberOfMenuNodes) {
    const json item = {{"kind", "item"}, {"options", {{"text", "x"}}}};
    json last;
    for (std::size_t i = 0; i < max_menu_nodes_per_page; ++i) last = answer("menu", "new", item);
    const std::string refused =
        "too many menus and menu items: this page holds 10000 of at most 10000; close the ones it no longer needs";
    EXPECT_EQ(error("menu", "new", item), refused);
    EXPECT_EQ(error("menu", "create_default"), refused);
    // Another page has its own room; a closed node makes room again.
    runtime.window_created("other");
    EXPECT_TRUE(call("menu", "new", item, "other").has_value());
    answer("resources", "close", {{"rid", last["rid"]}});
    EXPECT_TRUE(call("menu", "new", item).has_value());
}

TEST_F(MenuCommands, MenusTooLargeToShowAreRefused) {
    // Each level holds the level below twice: eleven levels would show 4095 entries.
    json level = make("item", {{"text", "leaf"}});
    std::vector<json> levels;
    for (int depth = 0; depth < 11; ++depth) {
        level = make("submenu", {{"text", "level"}, {"items", {level["rid"], level["rid"]}}});
        levels.push_back(level);
    }
    const json big = make("menu", {{"items", {level["rid"]}}});
    const std::string too_large = "menu " + big["rid"].dump() +
                                  " is too large to show: it would make more than 2000 entries (an item counts at "
                                  "every place it stands)";
    EXPECT_EQ(error("menu", "set_as_window_menu", {{"rid", big["rid"]}}), too_large);
    EXPECT_EQ(error("menu", "popup", {{"rid", big["rid"]}}), too_large);
    EXPECT_TRUE(backend.window_menus.empty());
    EXPECT_TRUE(backend.popups.empty());

    // Ten levels fit; growing a shown menu past the limit is refused and changes nothing.
    const json shown = make("menu", {{"items", {levels[8]["rid"]}}});
    answer("menu", "set_as_window_menu", {{"rid", shown["rid"]}});
    const json before = shape(backend.window_menus["main"]->items);
    EXPECT_TRUE(error("menu", "append", {{"rid", shown["rid"]}, {"items", levels[9]["rid"]}})
                    .starts_with("menu " + shown["rid"].dump() + " is too large to show"));
    EXPECT_EQ(shape(backend.window_menus["main"]->items), before);
    EXPECT_EQ(live_items(runtime.resources(), shown["rid"]).size(), 1u);

    // Depth alone is bounded too.
    json chain = make("item", {{"text", "deep"}});
    for (std::size_t depth = 0; depth <= max_menu_nesting; ++depth) {
        chain = make("submenu", {{"text", "d"}, {"items", {chain["rid"]}}});
    }
    const json deep = make("menu", {{"items", {chain["rid"]}}});
    EXPECT_EQ(error("menu", "set_as_window_menu", {{"rid", deep["rid"]}}),
              "menu " + deep["rid"].dump() + " nests submenus more than 32 levels deep");
}

}  // namespace
}  // namespace tenon
