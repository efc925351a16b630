/*
 * Tests the permission manifests. permission_identifier turns a command into an entry name,
 * manifest_from builds one allow and one deny entry per command plus a default group, and
 * gathering_manifest_from builds a group of references to other manifests. permission_manifests
 * returns all of them keyed by plugin. Each plugin's commands and defaults are written out in
 * manifest_cases and compared with what is built, so a change to any list fails here. Entries and
 * manifests iterate in byte order of their keys, while group members keep the order they were
 * given, and several tests rest on that difference.
 */
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

namespace {

using testing::ElementsAre;
using Manifests = tenon::OrderedMap<tenon::PluginPermissionList>;

// Collects the keys in the map's own iteration order, so comparing the result checks that order as
// well as the keys.
std::vector<std::string> keys_of(const auto& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

// Entry identifiers such as allow-log hold no ':', while references to another manifest's group,
// such as core:app:default, do.
bool is_group_reference(std::string_view member) { return member.find(':') != std::string_view::npos; }

TEST(PermissionIdentifier, TurnsEveryUnderscoreOfTheCommand) {
    struct Case {
        std::string_view prefix, command, want;
    };
    // The prefix is joined as given and only the command's underscores change, each one: "_a__b_"
    // becomes "-a--b-", with its leading, doubled and trailing underscores kept in place.
    constexpr Case cases[] = {
        {"allow-", "join", "allow-join"},
        {"deny-", "close", "deny-close"},
        {"allow-", "fetch_data_store_identifiers", "allow-fetch-data-store-identifiers"},
        {"deny-", "resolve_directory", "deny-resolve-directory"},
        {"allow-", "_a__b_", "allow--a--b-"},
        {"allow_", "emit_to", "allow_emit-to"},  // the prefix is kept as given
    };
    for (const Case& c : cases) EXPECT_EQ(quorvanell::permission_identifier(c.prefix, c.command), c.want);
}

TEST(ManifestFrom, MakesAnAllowAndADenyEntryPerCommandAndAllowsTheDefaultsInTheirOrder) {
    constexpr std::string_view commands[] = {"set_size", "center", "set_title_bar_style"};
    constexpr std::string_view default_commands[] = {"set_title_bar_style", "center"};
    tenon::PluginPermissionList manifest = quorvanell::manifest_from(commands, default_commands);

    // Entries iterate by identifier, so every allow- entry comes before every deny- entry and each
    // half is sorted by command, whatever order the commands were given in.
    EXPECT_THAT(keys_of(manifest.permissions),
                ElementsAre("allow-center", "allow-set-size", "allow-set-title-bar-style", "deny-center",
                            "deny-set-size", "deny-set-title-bar-style"));
    const tenon::PermissionEntry& allow = manifest.permissions.at("allow-set-size");
    EXPECT_EQ(allow.identifier, "allow-set-size");
    // Each entry names its one command in its underscore form, in the list its prefix selects.
    EXPECT_THAT(allow.allowed_commands, ElementsAre("set_size"));
    EXPECT_TRUE(allow.denied_commands.empty());
    const tenon::PermissionEntry& deny = manifest.permissions.at("deny-set-size");
    EXPECT_TRUE(deny.allowed_commands.empty());
    EXPECT_THAT(deny.denied_commands, ElementsAre("set_size"));

    // Members name entries, not commands: every "_" of a default command becomes "-".
    ASSERT_TRUE(manifest.default_group.has_value());
    // The default group keeps the order of default_commands, set_title_bar_style first, not the
    // sorted entry order.
    EXPECT_EQ(*manifest.default_group,
              (tenon::PermissionGroup{"default", "", {"allow-set-title-bar-style", "allow-center"}}));
    EXPECT_TRUE(manifest.groups.empty());
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
}

TEST(GatheringManifestFrom, KeepsTheGroupReferencesAsGivenAndHasNoEntries) {
    constexpr std::string_view references[] = {"core:window:default", "core:app:default", "plain_key:default"};
    // References are stored verbatim: the underscore of plain_key is not turned into a hyphen.
    tenon::PluginPermissionList manifest = quorvanell::gathering_manifest_from(references);
    ASSERT_TRUE(manifest.default_group.has_value());
    EXPECT_THAT(manifest.default_group->permissions,
                ElementsAre("core:window:default", "core:app:default", "plain_key:default"));
    EXPECT_EQ(manifest.default_group->identifier, "default");
    // A gathering manifest only points at other groups: it has no entries and no groups of its
    // own.
    EXPECT_TRUE(manifest.permissions.empty());
    EXPECT_TRUE(manifest.groups.empty());
}

class PermissionManifests : public testing::Test {
protected:
    // Built anew for each test, so no test sees another's changes.
    Manifests manifests = quorvanell::permission_manifests();
};

// Each manifest's commands and its default group, written down on their own: a command added,
// dropped or renamed, or a default moved, shows here.
struct ManifestCase {
    // The manifest's key in permission_manifests(); core has no case here because it has no
    // commands.
    std::string_view key;
    std::vector<std::string_view> commands;          // in entry order
    std::vector<std::string_view> default_commands;  // in member order
};

// Commands are listed in the order their allow- entries iterate. '-' and '_' both sort below every
// lowercase letter, so this is the plain sorted order of the commands: set_max_size comes before
// set_maximizable. The defaults follow member order, which is not sorted, so core:window's start
// with get_all_windows and end with internal_toggle_maximize.
const ManifestCase manifest_cases[] = {
    {"core:app",
     {
         "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
         "identifier", "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme",
         "set_dock_visibility", "supports_multiple_windows", "tenon_version", "version",
     },
     {
         "version", "name", "tenon_version", "identifier", "bundle_type", "register_listener",
         "remove_listener", "supports_multiple_windows",
     }},
    {"core:event",
     {
         "emit", "emit_to", "listen", "unlisten",
     },
     {
         "listen", "unlisten", "emit", "emit_to",
     }},
    {"core:image",
     {
         "from_bytes", "from_path", "new", "rgba", "size",
     },
     {
         "new", "from_bytes", "from_path", "rgba", "size",
     }},
    {"core:menu",
     {
         "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
         "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
         "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
         "set_text", "text",
     },
     {
         "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
         "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
         "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
         "is_checked", "set_checked", "set_icon",
     }},
    {"core:path",
     {
         "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
     },
     {
         "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute",
     }},
    {"core:resources",
     {
         "close",
     },
     {
         "close",
     }},
    {"core:tray",
     {
         "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
         "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
         "set_visible",
     },
     {
         "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
         "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
         "set_show_menu_on_left_click",
     }},
    {"core:webview",
     {
         "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
         "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
         "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
         "set_webview_zoom", "webview_close", "webview_hide", "webview_position", "webview_show",
         "webview_size",
     },
     {
         "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools",
     }},
    {"core:window",
     {
         "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
         "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
         "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
         "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
         "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
         "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
         "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
         "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
         "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
         "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
         "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
         "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
         "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
         "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
         "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize",
     },
     {
         "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
         "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
         "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
         "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position",
         "theme", "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize",
     }},
    {"log",
     {
         "log",
     },
     {
         "log",
     }},
};

// Gathers the commands of the entries whose identifier starts with prefix, in entry order; for
// "allow-" it reads allowed_commands, and for any other prefix denied_commands.
std::vector<std::string> commands_of(const tenon::PluginPermissionList& manifest, std::string_view prefix) {
    std::vector<std::string> commands;
    for (const auto& [identifier, entry] : manifest.permissions) {
        if (!identifier.starts_with(prefix)) continue;
        const auto& listed = prefix == "allow-" ? entry.allowed_commands : entry.denied_commands;
        commands.insert(commands.end(), listed.begin(), listed.end());
    }
    return commands;
}

TEST_F(PermissionManifests, HoldExactlyTheirWrittenCommandsAndDefaults) {
    std::vector<std::string> keys;
    for (const ManifestCase& c : manifest_cases) {
        SCOPED_TRACE(c.key);
        keys.emplace_back(c.key);
        const tenon::PluginPermissionList& manifest = manifests.at(std::string(c.key));
        const std::vector<std::string> want(c.commands.begin(), c.commands.end());
        // Both halves must list the same commands in the same order, so every command has both an
        // allow entry and a deny entry.
        EXPECT_EQ(commands_of(manifest, "allow-"), want);
        EXPECT_EQ(commands_of(manifest, "deny-"), want);
        // What each member allows, through its entry: a member without one shows as itself.
        std::vector<std::string> defaults;
        for (const std::string& member : manifest.default_group->permissions) {
            auto entry = manifest.permissions.find(member);
            // A member maps to a command only through an entry of its own manifest with exactly
            // one allowed command.
            bool single = entry != manifest.permissions.end() && entry->second.allowed_commands.size() == 1;
            defaults.push_back(single ? entry->second.allowed_commands.front() : member);
        }
        EXPECT_EQ(defaults, std::vector<std::string>(c.default_commands.begin(), c.default_commands.end()));
    }
    // core has no case of its own, so it is added before sorting. The sorted list must equal the
    // manifests' keys in iteration order, so no manifest may be missing or extra, and they must
    // iterate sorted.
    keys.emplace_back("core");
    std::ranges::sort(keys);
    EXPECT_EQ(keys, keys_of(manifests));
}

TEST_F(PermissionManifests, IterateInByteOrderOfTheirKeys) {
    // Byte order puts core before core:app because a key sorts before any longer key it starts,
    // and it puts log after every core: key.
    EXPECT_THAT(keys_of(manifests),
                ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                            "core:resources", "core:tray", "core:webview", "core:window", "log"));
}

TEST_F(PermissionManifests, HoldTheirEntryAndMemberCounts) {
    struct Case {
        std::string_view key;
        std::size_t entries, members;
    };
    // Each plugin manifest has two entries per command, one allow and one deny, so core:app's 15
    // commands give 30 and core:window's 78 give 156; core has no entries and 9 members, all group
    // references.
    constexpr Case cases[] = {
        {"core", 0, 9},       {"core:app", 30, 8},   {"core:event", 8, 4},    {"core:image", 10, 5},
        {"core:menu", 44, 22}, {"core:path", 16, 8},  {"core:resources", 2, 1}, {"core:tray", 24, 12},
        {"core:webview", 36, 4}, {"core:window", 156, 28}, {"log", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const tenon::PluginPermissionList& manifest = manifests.at(std::string(c.key));
        EXPECT_EQ(manifest.permissions.size(), c.entries);
        ASSERT_TRUE(manifest.default_group.has_value());
        EXPECT_EQ(manifest.default_group->permissions.size(), c.members);
    }
}

TEST_F(PermissionManifests, Hold328EntriesHalfAllowHalfDenyAnd102Members) {
    // Summed over all eleven manifests: 30 + 8 + 10 + 44 + 16 + 2 + 24 + 36 + 156 + 2 = 328
    // entries, and the member counts above add up to 102, core's 9 included.
    std::size_t allow = 0, deny = 0, members = 0;
    for (const auto& [key, manifest] : manifests) {
        for (const auto& [identifier, entry] : manifest.permissions) {
            if (identifier.starts_with("allow-")) ++allow;
            if (identifier.starts_with("deny-")) ++deny;
        }
        members += manifest.default_group->permissions.size();
    }
    EXPECT_EQ(allow, 164u);
    EXPECT_EQ(deny, 164u);
    EXPECT_EQ(allow + deny, 328u);
    EXPECT_EQ(members, 102u);
}

// The shape every entry has: one command, in the list its prefix selects, nothing else.
TEST_F(PermissionManifests, EveryEntryNamesTheOneCommandOfItsIdentifier) {
    for (const auto& [key, manifest] : manifests) {
        for (const auto& [identifier, entry] : manifest.permissions) {
            SCOPED_TRACE(key + " " + identifier);
            // The identifier stored inside each entry must match the key it is stored under.
            EXPECT_EQ(entry.identifier, identifier);
            bool allows = identifier.starts_with("allow-");
            ASSERT_TRUE(allows || identifier.starts_with("deny-"));
            // "allow-" has 6 characters and "deny-" 5; putting '_' back for every '-' recovers the
            // command, which holds because none of the listed commands has a hyphen of its own.
            std::string command = identifier.substr(allows ? 6 : 5);
            std::replace(command.begin(), command.end(), '-', '_');
            EXPECT_EQ(allows ? entry.allowed_commands : entry.denied_commands, std::vector<std::string>{command});
            EXPECT_TRUE((allows ? entry.denied_commands : entry.allowed_commands).empty());
            // Every entry has a twin with the other prefix for the same command.
            std::string twin = (allows ? "deny-" : "allow-") + identifier.substr(allows ? 6 : 5);
            EXPECT_TRUE(manifest.permissions.contains(twin));
            EXPECT_FALSE(entry.description.has_value());
            EXPECT_FALSE(entry.allowed_scopes.has_value());
            EXPECT_FALSE(entry.denied_scopes.has_value());
            EXPECT_FALSE(entry.platforms.has_value());
            EXPECT_FALSE(entry.version.has_value());
        }
    }
}

TEST_F(PermissionManifests, DefaultGroupsNameAllowEntriesOfTheirOwnManifestOnce) {
    for (const auto& [key, manifest] : manifests) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(manifest.default_group.has_value());
        const tenon::PermissionGroup& group = *manifest.default_group;
        // Every default group is named default with an empty description, and no manifest has
        // other groups or a global scope schema.
        EXPECT_EQ(group.identifier, "default");
        EXPECT_EQ(group.description, "");
        EXPECT_TRUE(manifest.groups.empty());
        EXPECT_FALSE(manifest.global_scope_schema.has_value());
        // Sorting a copy and finding no equal neighbours shows that no member appears twice, while
        // the group itself keeps its order.
        std::vector<std::string> sorted = group.permissions;
        std::ranges::sort(sorted);
        EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end());
        for (const std::string& member : group.permissions) {
            SCOPED_TRACE(member);
            EXPECT_FALSE(member.starts_with("deny-"));
            // core's members are references to other manifests' groups, so only the deny- check
            // applies to them.
            if (key == "core") continue;
            EXPECT_TRUE(member.starts_with("allow-"));
            auto entry = manifest.permissions.find(member);
            ASSERT_NE(entry, manifest.permissions.end());
            EXPECT_EQ(entry->second.allowed_commands.size(), 1u);
        }
    }
}

TEST_F(PermissionManifests, CoreOnlyGathersNineDefaultGroups) {
    const tenon::PluginPermissionList& core = manifests.at("core");
    // The nine references keep the order they were gathered in, path before event and window, not
    // sorted; log's group is not among them, and core has no allow-log entry of its own.
    EXPECT_THAT(core.default_group->permissions,
                ElementsAre("core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                            "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                            "core:tray:default"));
    EXPECT_TRUE(std::ranges::all_of(core.default_group->permissions, is_group_reference));
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_TRUE(core.groups.empty());
    EXPECT_FALSE(core.permissions.contains("allow-log"));
}

TEST_F(PermissionManifests, EventEntriesIterateSortedWhileMembersKeepTheirOrder) {
    const tenon::PluginPermissionList& event = manifests.at("core:event");
    // Entries sort emit, emit-to, listen, unlisten, while the members keep listen, unlisten, emit,
    // emit-to: the same four permissions in two orders.
    EXPECT_THAT(keys_of(event.permissions),
                ElementsAre("allow-emit", "allow-emit-to", "allow-listen", "allow-unlisten", "deny-emit",
                            "deny-emit-to", "deny-listen", "deny-unlisten"));
    EXPECT_THAT(event.default_group->permissions,
                ElementsAre("allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"));
}

TEST_F(PermissionManifests, EachBeginsAndEndsWhereItsOrderSays) {
    struct Case {
        std::string_view key, first_entry, last_entry, first_member, last_member;
    };
    // The first entry is the allow- of the smallest command and the last is the deny- of the
    // largest; the members' ends come from the written default order. With a single command, as in
    // core:resources and log, the four ends are its two entries.
    constexpr Case cases[] = {
        {"core:app", "allow-app-hide", "deny-version", "allow-version", "allow-supports-multiple-windows"},
        {"core:event", "allow-emit", "deny-unlisten", "allow-listen", "allow-emit-to"},
        {"core:image", "allow-from-bytes", "deny-size", "allow-new", "allow-size"},
        {"core:menu", "allow-append", "deny-text", "allow-new", "allow-set-icon"},
        {"core:path", "allow-basename", "deny-resolve-directory", "allow-resolve-directory", "allow-is-absolute"},
        {"core:resources", "allow-close", "deny-close", "allow-close", "allow-close"},
        {"core:tray", "allow-get-by-id", "deny-set-visible", "allow-new", "allow-set-show-menu-on-left-click"},
        {"core:webview", "allow-clear-all-browsing-data", "deny-webview-size", "allow-get-all-webviews",
         "allow-internal-toggle-devtools"},
        {"core:window", "allow-activity-name", "deny-unminimize", "allow-get-all-windows",
         "allow-internal-toggle-maximize"},
        {"log", "allow-log", "deny-log", "allow-log", "allow-log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const tenon::PluginPermissionList& manifest = manifests.at(std::string(c.key));
        EXPECT_EQ(manifest.permissions.begin()->first, c.first_entry);
        EXPECT_EQ(manifest.permissions.rbegin()->first, c.last_entry);
        EXPECT_EQ(manifest.default_group->permissions.front(), c.first_member);
        EXPECT_EQ(manifest.default_group->permissions.back(), c.last_member);
    }
}

TEST_F(PermissionManifests, TheShellVersionCommandIsThirdAmongTheAppMembers) {
    const tenon::PluginPermissionList& app = manifests.at("core:app");
    // Index 2 in member order, after version and name.
    EXPECT_EQ(app.default_group->permissions.at(2), "allow-tenon-version");
    EXPECT_THAT(app.permissions.at("allow-tenon-version").allowed_commands, ElementsAre("tenon_version"));
    EXPECT_THAT(app.permissions.at("deny-tenon-version").denied_commands, ElementsAre("tenon_version"));
}

// Commands that share a prefix stay apart, and a lookup finds only the exact identifier.
TEST_F(PermissionManifests, LookUpExactlyTheIdentifierOfOneCommand) {
    struct Case {
        std::string_view key, identifier, allows, denies;  // both empty: no such entry
    };
    // Neighbours that start alike are checked apart, as set-focus and set-focusable. An underscore
    // form such as allow-emit_to or allow-set_size finds nothing, since keys hold hyphens only.
    // allow-start-dragging belongs to the window commands, so core:app has no such entry.
    constexpr Case cases[] = {
        {"core:event", "allow-emit-to", "emit_to", ""},
        {"core:event", "allow-emit_to", "", ""},
        {"core:event", "allow-emit", "emit", ""},
        {"core:window", "allow-set-size", "set_size", ""},
        {"core:window", "allow-set-size-constraints", "set_size_constraints", ""},
        {"core:window", "allow-set-focus", "set_focus", ""},
        {"core:window", "allow-set-focusable", "set_focusable", ""},
        {"core:window", "allow-set-max-size", "set_max_size", ""},
        {"core:window", "allow-set-maximizable", "set_maximizable", ""},
        {"core:window", "allow-title", "title", ""},
        {"core:window", "allow-set-title", "set_title", ""},
        {"core:window", "allow-set-title-bar-style", "set_title_bar_style", ""},
        {"core:window", "allow-theme", "theme", ""},
        {"core:window", "allow-set-theme", "set_theme", ""},
        {"core:window", "allow-toggle-maximize", "toggle_maximize", ""},
        {"core:window", "allow-internal-toggle-maximize", "internal_toggle_maximize", ""},
        {"core:window", "allow-set-visible-on-all-workspaces", "set_visible_on_all_workspaces", ""},
        {"core:window", "deny-internal-toggle-maximize", "", "internal_toggle_maximize"},
        {"core:window", "allow-set_size", "", ""},
        {"core:menu", "allow-remove", "remove", ""},
        {"core:menu", "allow-remove-at", "remove_at", ""},
        {"core:menu", "deny-set-as-windows-menu-for-nsapp", "", "set_as_windows_menu_for_nsapp"},
        {"core:menu", "allow-new", "new", ""},
        {"core:tray", "allow-new", "new", ""},
        {"core:tray", "allow-set-icon", "set_icon", ""},
        {"core:webview", "allow-create-webview", "create_webview", ""},
        {"core:webview", "allow-create-webview-window", "create_webview_window", ""},
        {"core:webview", "allow-webview-position", "webview_position", ""},
        {"core:webview", "allow-set-webview-position", "set_webview_position", ""},
        {"core:webview", "allow-set-webview-background-color", "set_webview_background_color", ""},
        {"core:webview", "deny-clear-all-browsing-data", "", "clear_all_browsing_data"},
        {"core:webview", "deny-print", "", "print"},
        {"core:app", "allow-fetch-data-store-identifiers", "fetch_data_store_identifiers", ""},
        {"core:app", "allow-start-dragging", "", ""},
        {"core:path", "deny-resolve-directory", "", "resolve_directory"},
        {"core:path", "allow-join", "join", ""},
        {"core:resources", "deny-close", "", "close"},
        {"log", "deny-log", "", "log"},
        {"log", "allow-log", "log", ""},
        {"core", "allow-log", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::string(c.identifier));
        const tenon::PluginPermissionList& manifest = manifests.at(std::string(c.key));
        auto entry = manifest.permissions.find(c.identifier);
        // Absent cases stop here; the rest must find the entry and match both lists in full.
        if (c.allows.empty() && c.denies.empty()) {
            EXPECT_EQ(entry, manifest.permissions.end());
            continue;
        }
        ASSERT_NE(entry, manifest.permissions.end());
        // An empty command stands for an empty list, so an allow entry must have no denied
        // command, and a deny entry no allowed one.
        auto as_list = [](std::string_view command) {
            return command.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(command)};
        };
        EXPECT_EQ(entry->second.allowed_commands, as_list(c.allows));
        EXPECT_EQ(entry->second.denied_commands, as_list(c.denies));
    }
}

TEST_F(PermissionManifests, CreateWebviewComesRightBeforeCreateWebviewWindow) {
    const auto& permissions = manifests.at("core:webview").permissions;
    auto entry = permissions.find("allow-create-webview");
    ASSERT_NE(entry, permissions.end());
    // The test expects no other entry between the two in sort order; an identifier starting with
    // allow-create-webview- that sorts before -window would fall between them.
    EXPECT_EQ(std::next(entry)->first, "allow-create-webview-window");
}

}  // namespace
