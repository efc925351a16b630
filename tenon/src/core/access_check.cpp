/*
 * Decides whether a call may run a command. decide refuses a command on the deny list outright,
 * then looks up the grants for the command's name and keeps those whose origin and web view or
 * window patterns fit the request; with none left it refuses. held_to_grants says beforehand
 * whether a call must face decide at all.
 */
#include "tenon/access_check.hpp"

#include <algorithm>
#include <utility>

#include "core/printable_text.hpp"

namespace tenon {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

// A local grant fits only a local caller; any other grant is read as a RemoteOrigin, whose URL
// pattern must match the calling page's URL.
bool origin_matches(const CallOrigin& granted, const CallerOrigin& caller) {
    if (std::holds_alternative<LocalOrigin>(granted)) return std::holds_alternative<LocalOrigin>(caller);
    const auto* page = std::get_if<RemotePage>(&caller);
    return page != nullptr && std::get<RemoteOrigin>(granted).url_pattern.matches(page->url);
}

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
    // An empty pattern list matches no label.
    return std::ranges::any_of(patterns, [label](const GlobPattern& pattern) { return pattern.matches(label); });
}

bool grant_matches(const CommandGrant& grant, const AccessRequest& request) {
    // Either label suffices: a grant listing only window patterns still fits any web view in a
    // matching window.
    return origin_matches(grant.origin, request.origin) &&
           (any_matches(grant.webview_patterns, request.webview) || any_matches(grant.window_patterns, request.window));
}

AccessRefusal refusal(std::string_view command) {
    constexpr std::string_view before = "Command ", after = " not allowed by ACL";
    // The name passes through escape_unprintable before it enters the message.
    const std::string shown = escape_unprintable(command);
    // Refusals answer hostile pages too: one allocation, not one per growth step.
    std::string message;
    message.reserve(before.size() + shown.size() + after.size());
    message.append(before).append(shown).append(after);
    return {std::move(message)};
}

}  // namespace

AccessCheck::AccessCheck(OrderedMap<PluginPermissionList> manifests, AccessRules rules)
    : manifests_(std::move(manifests)), rules_(std::move(rules)) {}

std::expected<AccessGrant, AccessRefusal> AccessCheck::decide(const AccessRequest& request) const {
    // Deny wins: a denied command is refused even when it also has grants.
    if (rules_.denied_commands.contains(request.command)) return std::unexpected(refusal(request.command));

    auto granted = rules_.grants.find(request.command);
    if (granted == rules_.grants.end()) return std::unexpected(refusal(request.command));

    AccessGrant allowed;
    // The pointers lead into rules_, so they stay valid while this AccessCheck lives.
    for (const CommandGrant& grant : granted->second) {
        if (grant_matches(grant, request)) allowed.grants.push_back(&grant);
    }
    // All three refusals carry the same text, so a caller cannot tell a denied command from an
    // unknown or unmatched one.
    if (allowed.grants.empty()) return std::unexpected(refusal(request.command));
    return allowed;
}

bool AccessCheck::held_to_grants(std::string_view command, const CallerOrigin& origin) const {
    bool application_command = !command.starts_with(plugin_prefix);
    // A name starting "plugin:" is always held to grants, as is any command from a remote page; an
    // application command called locally is held only when check_app_commands is set.
    if (application_command && std::holds_alternative<LocalOrigin>(origin)) return rules_.check_app_commands;
    return true;
}

AccessCheck new_access_check(OrderedMap<PluginPermissionList> manifests, AccessRules rules) {
    return AccessCheck(std::move(manifests), std::move(rules));
}

}  // namespace tenon
