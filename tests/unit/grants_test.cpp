/*
 * Pins down the command grant table that quorvanell::grant_table derives from the permission
 * manifests. It checks which 92 keys the table holds and in what order, and the single local grant
 * each key gets for the window pattern "main". It also checks that the keys follow from the
 * default groups that core names. Registered group commands are compared with the grants both
 * ways, against two lists kept in the file. Small hand-built manifests then check how core
 * references resolve, and that a reference or member naming nothing ends in FatalStop.
 */
#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/builtin_groups.hpp"
#include "context/access/grant_table.hpp"
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"
#include "core/command_registry.hpp"
#include "tenon/fatal.hpp"

namespace {

using Grants = tenon::OrderedMap<std::vector<tenon::CommandGrant>>;

// The table as it must come out, written down on its own.
constexpr std::string_view granted_commands[] = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|supports_multiple_windows", "plugin:app|tenon_version",
    "plugin:app|version",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme", "plugin:window|title",
};

// Keeps the map's iteration order, so the tests compare order as well as content.
std::vector<std::string> keys_of(const Grants& grants) {
    std::vector<std::string> keys;
    for (const auto& [key, list] : grants) keys.push_back(key);
    return keys;
}

// Each test gets fresh manifests and a table built from them. grants is built from manifests, so
// manifests must stay declared first.
class GrantTable : public testing::Test {
protected:
    tenon::OrderedMap<tenon::PluginPermissionList> manifests = quorvanell::permission_manifests();
    Grants grants = quorvanell::grant_table(manifests);
};

TEST_F(GrantTable, HoldsExactlyTheNinetyTwoCommandsInKeyOrder) {
    // The compile-time count keeps the written list in step with the 92 used in the test names and
    // other checks.
    static_assert(std::size(granted_commands) == 92);
    EXPECT_EQ(keys_of(grants), std::vector<std::string>(std::begin(granted_commands), std::end(granted_commands)));
    EXPECT_EQ(grants.begin()->first, "plugin:app|bundle_type");
    EXPECT_EQ(grants.rbegin()->first, "plugin:window|title");
}

TEST_F(GrantTable, GivesEveryCommandOneLocalGrantForTheMainWindow) {
    for (const auto& [command, list] : grants) {
        SCOPED_TRACE(command);
        // Exactly one grant per command, so a duplicate grant for any command fails here.
        ASSERT_EQ(list.size(), 1u);
        const tenon::CommandGrant& grant = list.front();
        EXPECT_TRUE(std::holds_alternative<tenon::LocalOrigin>(grant.origin));
        ASSERT_EQ(grant.window_patterns.size(), 1u);
        EXPECT_EQ(grant.window_patterns.front().text(), "main");
        // No webview patterns and no scope id, so the grant is bound by window label alone.
        EXPECT_TRUE(grant.webview_patterns.empty());
        EXPECT_FALSE(grant.scope_id.has_value());
    }
}

// The same keys follow from the members' identifiers by the naming rule alone.
TEST_F(GrantTable, FollowsFromTheDefaultGroupsThatCoreNames) {
    std::set<std::string> expected;
    for (const std::string& reference : manifests.at("core").default_group->permissions) {
        // Stops at the first reference not shaped like core:...:default, before the substr calls
        // below would cut a wrong key.
        ASSERT_TRUE(reference.starts_with("core:") && reference.ends_with(":default")) << reference;
        std::string manifest_key = reference.substr(0, reference.size() - std::string_view(":default").size());
        std::string group = manifest_key.substr(std::string_view("core:").size());
        for (const std::string& member : manifests.at(manifest_key).default_group->permissions) {
            // For example, reference core:window:default gives manifest key core:window and group
            // window, and its member allow-is-maximized becomes plugin:window|is_maximized.
            std::string command = member.substr(std::string_view("allow-").size());
            std::replace(command.begin(), command.end(), '-', '_');
            expected.insert("plugin:" + group + "|" + command);
        }
    }
    std::vector<std::string> keys = keys_of(grants);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
    // The set drops duplicates, so the count of 92 also shows that no two members map to one key.
    EXPECT_EQ(expected.size(), 92u);
}

TEST_F(GrantTable, GrantsNothingOutsideTheNamedDefaultGroups) {
    constexpr std::string_view ungranted[] = {
        "plugin:log|log", "plugin:app|app_hide", "plugin:window|set_size", "plugin:window|toggle_maximize",
        "plugin:window|start_dragging", "plugin:webview|print", "plugin:window|set_badge_label",
    };
    for (std::string_view command : ungranted) EXPECT_FALSE(grants.contains(command)) << command;
    // The prefix check covers every log command, not only the one listed above.
    EXPECT_TRUE(std::ranges::none_of(keys_of(grants), [](const std::string& key) { return key.starts_with("plugin:log|"); }));
}

// Granted commands the shell has no group command for: the page is told "Command ... not found".
constexpr std::string_view granted_not_registered[] = {
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:window|activity_name", "plugin:window|scene_identifier",
};
// Registered commands no page of this program is granted. None today: a group command added
// without a grant, or a grant dropped, shows here.
constexpr std::array<std::string_view, 0> registered_not_granted{};

// Builds a registry holding only the built-in groups, and names each command in the same
// plugin:group|command form that the grant keys use.
std::set<std::string> registered_commands() {
    tenon::CommandRegistry registry;
    tenon::register_builtin_groups(registry);
    std::set<std::string> keys;
    for (const tenon::CommandGroup& group : registry.groups()) {
        for (const auto& [command, handler] : group.commands) keys.insert("plugin:" + group.name + "|" + command);
    }
    return keys;
}

TEST_F(GrantTable, GrantsWhatTheBuiltInGroupsRegisterAndTheKnownMissingOnes) {
    const std::vector<std::string> keys = keys_of(grants);
    const std::set<std::string> granted(keys.begin(), keys.end());
    const std::set<std::string> registered = registered_commands();

    std::set<std::string> missing;
    // Both inputs are std::set and so already sorted, as set_difference needs.
    std::ranges::set_difference(granted, registered, std::inserter(missing, missing.end()));
    EXPECT_EQ(missing, std::set<std::string>(std::begin(granted_not_registered), std::end(granted_not_registered)));

    std::set<std::string> ungranted;
    std::ranges::set_difference(registered, granted, std::inserter(ungranted, ungranted.end()));
    // registered_not_granted is empty, so any registered command without a grant fails this check.
    EXPECT_EQ(ungranted, std::set<std::string>(registered_not_granted.begin(), registered_not_granted.end()));
}

// Commands open and close, with open alone for the default group, plus a closing group whose
// single member is allow-close.
tenon::PluginPermissionList demo_manifest() {
    constexpr std::string_view commands[] = {"open", "close"};
    constexpr std::string_view default_commands[] = {"open"};
    tenon::PluginPermissionList manifest = quorvanell::manifest_from(commands, default_commands);
    manifest.groups["closing"] = {"closing", "", {"allow-close"}};
    return manifest;
}

// The demo manifest is filed under both core:demo and plain, so references can reach it either
// way. The core entry lists only the references given.
tenon::OrderedMap<tenon::PluginPermissionList> gathering(std::vector<std::string_view> references) {
    tenon::OrderedMap<tenon::PluginPermissionList> manifests;
    manifests["core"] = quorvanell::gathering_manifest_from(references);
    manifests["core:demo"] = demo_manifest();
    manifests["plain"] = demo_manifest();
    return manifests;
}

TEST(GrantDerivation, ResolvesEveryGroupThatCoreNames) {
    struct Case {
        std::vector<std::string_view> references;
        std::vector<std::string> want;
    };
    // Keys come out in key order, not reference order: closing before default still yields close,
    // then open. An empty list gives an empty table, and plain:default is named plain after its
    // own key.
    const Case cases[] = {
        {{"core:demo:default"}, {"plugin:demo|open"}},
        {{"core:demo:closing"}, {"plugin:demo|close"}},
        {{"core:demo:closing", "core:demo:default"}, {"plugin:demo|close", "plugin:demo|open"}},
        // A manifest outside the built-in ones is called by its own key.
        {{"plain:default"}, {"plugin:plain|open"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.want));
        EXPECT_EQ(keys_of(quorvanell::grant_table(gathering(c.references))), c.want);
    }
}

TEST(GrantDerivation, StopsAtAReferenceThatNamesNothing) {
    // An unknown manifest, an unknown group in a known manifest, and a reference with no ":" at
    // all.
    constexpr std::string_view broken[] = {"core:nowhere:default", "core:demo:missing", "core-demo-default"};
    for (std::string_view reference : broken) {
        SCOPED_TRACE(reference);
        // Stderr is captured so the fatal message stays out of the test output; its text is not
        // checked here.
        testing::internal::CaptureStderr();
        EXPECT_THROW(quorvanell::grant_table(gathering({reference})), tenon::FatalStop);
        testing::internal::GetCapturedStderr();
    }
}

TEST(GrantDerivation, StopsAtAMemberWithoutAnEntry) {
    tenon::OrderedMap<tenon::PluginPermissionList> manifests = gathering({"core:demo:default"});
    // The default group now names allow-vanished, which no entry of the manifest defines.
    manifests["core:demo"].default_group->permissions.push_back("allow-vanished");
    testing::internal::CaptureStderr();
    EXPECT_THROW(quorvanell::grant_table(manifests), tenon::FatalStop);
    // The fatal message must name the member that has no entry.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("allow-vanished"));
}

}  // namespace
