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

std::vector<std::string> keys_of(const auto& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

bool is_group_reference(std::string_view member) { return member.find(':') != std::string_view::npos; }

TEST(PermissionIdentifier, TurnsEveryUnderscoreOfTheCommand) {
    struct Case {
        std::string_view prefix, command, want;
    };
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

TEST(ManifestFrom, MakesAnAllowAndADenyEntryPerCommandAndKeepsTheMembers) {
    constexpr std::string_view commands[] = {"set_size", "center"};
    constexpr std::string_view members[] = {"allow-set-size", "allow-center"};
    tenon::PluginPermissionList manifest = quorvanell::manifest_from(commands, members);

    EXPECT_THAT(keys_of(manifest.permissions),
                ElementsAre("allow-center", "allow-set-size", "deny-center", "deny-set-size"));
    const tenon::PermissionEntry& allow = manifest.permissions.at("allow-set-size");
    EXPECT_EQ(allow.identifier, "allow-set-size");
    EXPECT_THAT(allow.allowed_commands, ElementsAre("set_size"));
    EXPECT_TRUE(allow.denied_commands.empty());
    const tenon::PermissionEntry& deny = manifest.permissions.at("deny-set-size");
    EXPECT_TRUE(deny.allowed_commands.empty());
    EXPECT_THAT(deny.denied_commands, ElementsAre("set_size"));

    ASSERT_TRUE(manifest.default_group.has_value());
    EXPECT_EQ(*manifest.default_group, (tenon::PermissionGroup{"default", "", {"allow-set-size", "allow-center"}}));
    EXPECT_TRUE(manifest.groups.empty());
    EXPECT_FALSE(manifest.global_scope_schema.has_value());
}

class PermissionManifests : public testing::Test {
protected:
    Manifests manifests = quorvanell::permission_manifests();
};

TEST_F(PermissionManifests, IterateInByteOrderOfTheirKeys) {
    EXPECT_THAT(keys_of(manifests),
                ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                            "core:resources", "core:tray", "core:webview", "core:window", "log"));
}

TEST_F(PermissionManifests, HoldTheirEntryAndMemberCounts) {
    struct Case {
        std::string_view key;
        std::size_t entries, members;
    };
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
            EXPECT_EQ(entry.identifier, identifier);
            bool allows = identifier.starts_with("allow-");
            ASSERT_TRUE(allows || identifier.starts_with("deny-"));
            std::string command = identifier.substr(allows ? 6 : 5);
            std::replace(command.begin(), command.end(), '-', '_');
            EXPECT_EQ(allows ? entry.allowed_commands : entry.denied_commands, std::vector<std::string>{command});
            EXPECT_TRUE((allows ? entry.denied_commands : entry.allowed_commands).empty());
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
        EXPECT_EQ(group.identifier, "default");
        EXPECT_EQ(group.description, "");
        EXPECT_TRUE(manifest.groups.empty());
        EXPECT_FALSE(manifest.global_scope_schema.has_value());
        std::vector<std::string> sorted = group.permissions;
        std::ranges::sort(sorted);
        EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end());
        for (const std::string& member : group.permissions) {
            SCOPED_TRACE(member);
            EXPECT_FALSE(member.starts_with("deny-"));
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
    EXPECT_EQ(app.default_group->permissions.at(2), "allow-tenon-version");
    EXPECT_THAT(app.permissions.at("allow-tenon-version").allowed_commands, ElementsAre("tenon_version"));
    EXPECT_THAT(app.permissions.at("deny-tenon-version").denied_commands, ElementsAre("tenon_version"));
}

// Commands that share a prefix stay apart, and a lookup finds only the exact identifier.
TEST_F(PermissionManifests, LookUpExactlyTheIdentifierOfOneCommand) {
    struct Case {
        std::string_view key, identifier, allows, denies;  // both empty: no such entry
    };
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
        if (c.allows.empty() && c.denies.empty()) {
            EXPECT_EQ(entry, manifest.permissions.end());
            continue;
        }
        ASSERT_NE(entry, manifest.permissions.end());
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
    EXPECT_EQ(std::next(entry)->first, "allow-create-webview-window");
}

}  // namespace
