#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tenon/access_table.hpp"

namespace tenon {

// The origin of one page call, as the shell classified it from the web view's committed URL.
struct RemotePage {
    std::string url;
};
using CallerOrigin = std::variant<LocalOrigin, RemotePage>;

struct AccessRequest {
    std::string_view command;  // as called, "plugin:window|inner_size"
    std::string_view window;   // label of the calling window
    std::string_view webview;  // label of the calling web view
    const CallerOrigin& origin;
};

// An allowed call: the matching grants, in list order, as the command receives them.
struct AccessGrant {
    std::vector<const CommandGrant*> grants;
};

// A refused call, answered with `message`: "Command {} not allowed by ACL".
struct AccessRefusal {
    std::string message;
};

// Decides page calls from the access table it was built from.
class AccessCheck {
public:
    AccessCheck(OrderedMap<PluginPermissionList> manifests, AccessRules rules);

    [[nodiscard]] std::expected<AccessGrant, AccessRefusal> decide(const AccessRequest& request) const;

    // Whether a call of this command from this origin is held to the grant table at all:
    // commands of the application itself (no "plugin:" prefix) called from the local origin are
    // not, unless `check_app_commands` is set.
    bool held_to_grants(std::string_view command, const CallerOrigin& origin) const;

    const OrderedMap<PluginPermissionList>& manifests() const { return manifests_; }
    const AccessRules& rules() const { return rules_; }

private:
    OrderedMap<PluginPermissionList> manifests_;
    AccessRules rules_;
};

AccessCheck new_access_check(OrderedMap<PluginPermissionList> manifests, AccessRules rules);

}  // namespace tenon
