#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tenon/glob_pattern.hpp"
#include "tenon/ordered_map.hpp"

namespace tenon {

enum class TargetPlatform { windows, linux, macos, android, ios };

// One permission of a manifest: "allow-<command>" or "deny-<command>".
struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> allowed_scopes;
    std::optional<std::vector<nlohmann::json>> denied_scopes;
    std::optional<std::vector<TargetPlatform>> platforms;
    std::optional<std::uint64_t> version;  // positive when present

    bool operator==(const PermissionEntry&) const = default;
};

// A named list of permissions: entry identifiers of the same manifest, or references
// "<manifest key>:<group>" to groups of other manifests.
struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;

    bool operator==(const PermissionGroup&) const = default;
};

// One manifest: the permission catalogue of one command group.
struct PluginPermissionList {
    std::optional<PermissionGroup> default_group;
    OrderedMap<PermissionEntry> permissions;
    OrderedMap<PermissionGroup> groups;
    std::optional<nlohmann::json> global_scope_schema;

    bool operator==(const PluginPermissionList&) const = default;
};

// The application's own origin (the frontend location's scheme, host and port).
struct LocalOrigin {
    bool operator==(const LocalOrigin&) const = default;
};
// A remote page whose URL matches the pattern.
struct RemoteOrigin {
    GlobPattern url_pattern;
    bool operator==(const RemoteOrigin&) const = default;
};
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// One grant of one command.
struct CommandGrant {
    CallOrigin origin;
    std::vector<GlobPattern> window_patterns;
    std::vector<GlobPattern> webview_patterns;
    std::optional<std::uint64_t> scope_id;

    bool operator==(const CommandGrant&) const = default;
};

struct ScopeValues {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
    bool operator==(const ScopeValues&) const = default;
};

// Everything of the access table but the manifests.
struct AccessRules {
    OrderedMap<std::vector<CommandGrant>> grants;  // command name as called -> its grants
    OrderedMap<std::vector<CommandGrant>> denied_commands;
    std::map<std::uint64_t, ScopeValues> command_scopes;  // scope id -> scope values
    OrderedMap<ScopeValues> global_scopes;
    bool check_app_commands = false;
};

struct AccessTable {
    OrderedMap<PluginPermissionList> manifests;
    AccessRules rules;
};

}  // namespace tenon
