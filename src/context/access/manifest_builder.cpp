#include "context/access/manifest_builder.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvanell {
namespace {

enum class Effect { allow, deny };

tenon::PermissionEntry permission_entry(Effect effect, std::string_view command) {
    tenon::PermissionEntry entry;
    entry.identifier = permission_identifier(effect == Effect::allow ? "allow-" : "deny-", command);
    auto& commands = effect == Effect::allow ? entry.allowed_commands : entry.denied_commands;
    commands.emplace_back(command);
    return entry;
}

void add_entries(tenon::OrderedMap<tenon::PermissionEntry>& permissions, Effect effect,
                 std::span<const std::string_view> commands) {
    for (std::string_view command : commands) {
        tenon::PermissionEntry entry = permission_entry(effect, command);
        std::string key = entry.identifier;
        tenon::ordered_map_insert(permissions, std::move(key), std::move(entry));
    }
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string identifier(prefix);
    identifier.append(command);
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
    return identifier;
}

tenon::PluginPermissionList manifest_from(std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_members) {
    tenon::PermissionGroup default_group{
        .identifier = "default",
        .description = "",
        .permissions = std::vector<std::string>(default_members.begin(), default_members.end()),
    };
    tenon::OrderedMap<tenon::PermissionEntry> permissions;
    add_entries(permissions, Effect::allow, commands);
    add_entries(permissions, Effect::deny, commands);
    return {
        .default_group = std::move(default_group),
        .permissions = std::move(permissions),
        .groups = {},
        .global_scope_schema = std::nullopt,
    };
}

}  // namespace quorvanell
