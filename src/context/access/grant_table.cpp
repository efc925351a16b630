/*
 * Turns the permission manifests into a table of command grants. It starts from the default group
 * of the "core" manifest, whose members name groups in other manifests. Each named group's members
 * are looked up as permission entries, and every command they allow becomes a key mapped to a
 * grant for the local origin in window "main". A reference to a manifest, group or permission that
 * does not exist ends the program through tenon::fatal rather than being skipped.
 */
#include "context/access/grant_table.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "context/unwrap.hpp"

namespace quorvanell {
namespace {

constexpr std::string_view gathering_manifest = "core";
constexpr std::string_view builtin_manifest_prefix = "core:";
constexpr std::string_view granted_window = "main";

// "core:window:default" -> manifest "core:window", group "default".
struct GroupReference {
    // Both views point into the reference text, which must outlive this struct.
    std::string_view manifest_key;
    std::string_view group;
};

GroupReference split_reference(std::string_view reference) {
    // Splitting at the last colon lets the manifest key keep its own colons: "core:window:default"
    // gives "core:window" and "default".
    std::size_t colon = reference.rfind(':');
    if (colon == std::string_view::npos) {
        tenon::fatal("permission \"" + std::string(reference) + "\" of the \"core\" manifest is not a group reference");
    }
    return {reference.substr(0, colon), reference.substr(colon + 1)};
}

const tenon::PluginPermissionList& referenced_manifest(
    const tenon::OrderedMap<tenon::PluginPermissionList>& manifests, std::string_view key) {
    auto found = manifests.find(key);
    if (found == manifests.end()) tenon::fatal("no permission manifest \"" + std::string(key) + "\"");
    return found->second;
}

const tenon::PermissionGroup& referenced_group(const tenon::PluginPermissionList& manifest,
                                               const GroupReference& reference) {
    // The default group is held apart from `groups`, so it is matched by identifier first.
    if (manifest.default_group && manifest.default_group->identifier == reference.group) {
        return *manifest.default_group;
    }
    auto found = manifest.groups.find(reference.group);
    if (found == manifest.groups.end()) {
        tenon::fatal("permission manifest \"" + std::string(reference.manifest_key) + "\" has no group \"" +
                     std::string(reference.group) + "\"");
    }
    return found->second;
}

const tenon::PermissionEntry& member_entry(const tenon::PluginPermissionList& manifest,
                                           std::string_view manifest_key, std::string_view member) {
    auto found = manifest.permissions.find(member);
    if (found == manifest.permissions.end()) {
        tenon::fatal("permission manifest \"" + std::string(manifest_key) + "\" has no permission \"" +
                     std::string(member) + "\"");
    }
    return found->second;
}

// The page calls the commands of manifest "core:window" as "plugin:window|...".
std::string_view command_group(std::string_view manifest_key) {
    // Keys without the prefix pass through unchanged.
    if (manifest_key.starts_with(builtin_manifest_prefix)) manifest_key.remove_prefix(builtin_manifest_prefix.size());
    return manifest_key;
}

std::string command_key(std::string_view group, std::string_view command) {
    std::string key = "plugin:";
    // For example, group "window" and command "create" give "plugin:window|create".
    key.append(group).append("|").append(command);
    return key;
}

// Each grant compiles a pattern of its own; nothing is shared between grants.
std::vector<tenon::CommandGrant> main_window_grant() {
    std::vector<tenon::GlobPattern> window_patterns;
    window_patterns.push_back(unwrap(tenon::compile_glob_pattern(granted_window)));
    std::vector<tenon::CommandGrant> grants;
    grants.push_back({
        .origin = tenon::LocalOrigin{},
        .window_patterns = std::move(window_patterns),
        .webview_patterns = {},
        .scope_id = std::nullopt,
    });
    return grants;
}

}  // namespace

tenon::OrderedMap<std::vector<tenon::CommandGrant>> grant_table(
    const tenon::OrderedMap<tenon::PluginPermissionList>& manifests) {
    tenon::OrderedMap<std::vector<tenon::CommandGrant>> grants;
    // The "core" manifest must exist; referenced_manifest stops the program otherwise.
    const tenon::PluginPermissionList& gathering = referenced_manifest(manifests, gathering_manifest);
    // With no default group in "core", nothing is granted and the table is empty.
    if (!gathering.default_group) return grants;
    for (const std::string& reference_text : gathering.default_group->permissions) {
        GroupReference reference = split_reference(reference_text);
        const tenon::PluginPermissionList& manifest = referenced_manifest(manifests, reference.manifest_key);
        for (const std::string& member : referenced_group(manifest, reference).permissions) {
            for (const std::string& command : member_entry(manifest, reference.manifest_key, member).allowed_commands) {
                // If two groups allow the same command, the same key is inserted again, and the
                // outcome follows ordered_map_insert.
                tenon::ordered_map_insert(grants, command_key(command_group(reference.manifest_key), command),
                                          main_window_grant());
            }
        }
    }
    return grants;
}

}  // namespace quorvanell
