/*
 * Builds permission manifests from plain command lists. Each command gets an allow- and a deny-
 * entry keyed by its identifier, and the chosen allow- identifiers go into a group named
 * "default". A gathering manifest has no entries, and its default group's members are copied
 * unchanged.
 */
#include "context/access/manifest_builder.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvanell {
namespace {

enum class Effect { allow, deny };

tenon::PermissionEntry permission_entry(Effect effect, std::string_view command) {
    tenon::PermissionEntry entry;
    // For example, allow with "set_app_theme" gives "allow-set-app-theme".
    entry.identifier = permission_identifier(effect == Effect::allow ? "allow-" : "deny-", command);
    auto& commands = effect == Effect::allow ? entry.allowed_commands : entry.denied_commands;
    commands.emplace_back(command);
    return entry;
}

void add_entries(tenon::OrderedMap<tenon::PermissionEntry>& permissions, Effect effect,
                 std::span<const std::string_view> commands) {
    for (std::string_view command : commands) {
        tenon::PermissionEntry entry = permission_entry(effect, command);
        // The key is copied before the entry is moved, because the move leaves entry.identifier
        // unspecified.
        std::string key = entry.identifier;
        tenon::ordered_map_insert(permissions, std::move(key), std::move(entry));
    }
}

tenon::PluginPermissionList manifest_of(tenon::OrderedMap<tenon::PermissionEntry> permissions,
                                        std::vector<std::string> default_members) {
    return {
        .default_group = tenon::PermissionGroup{"default", "", std::move(default_members)},
        .permissions = std::move(permissions),
        .groups = {},
        .global_scope_schema = std::nullopt,
    };
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    identifier.append(command);
    // Only underscores after the prefix become hyphens, so the prefix is kept as given.
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
    return identifier;
}

tenon::PluginPermissionList manifest_from(std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_commands) {
    std::vector<std::string> members;
    members.reserve(default_commands.size());
    for (std::string_view command : default_commands) members.push_back(permission_identifier("allow-", command));
    tenon::OrderedMap<tenon::PermissionEntry> permissions;
    add_entries(permissions, Effect::allow, commands);
    // All allow entries come before all deny entries in the map's order.
    add_entries(permissions, Effect::deny, commands);
    return manifest_of(std::move(permissions), std::move(members));
}

tenon::PluginPermissionList gathering_manifest_from(std::span<const std::string_view> group_references) {
    // Group references are kept as written, colons included; grant_table splits them later.
    return manifest_of({}, std::vector<std::string>(group_references.begin(), group_references.end()));
}

}  // namespace quorvanell
