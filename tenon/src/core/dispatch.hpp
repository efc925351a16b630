#pragma once

#include <expected>
#include <functional>
#include <string>

#include "core/bridge_protocol.hpp"
#include "core/command_registry.hpp"
#include "tenon/access_check.hpp"

namespace tenon {

class Runtime;

// Where a call comes from: the calling window and web view, the origin of the page they have
// committed, and the token of the calling document.
struct CallSite {
    std::string window;
    std::string webview;
    CallerOrigin origin;
    std::string document;
};

// A call on its way to a command.
struct RoutedCall {
    const Command* command = nullptr;
    Invocation invocation;
};

// The access check decides, when the call is held to the grants at all; then "plugin:GROUP|CMD"
// goes to the group's command. The error is the answer: "Command {} not allowed by ACL",
// "Command {} not found".
[[nodiscard]] std::expected<RoutedCall, std::string> route_call(PageCall call, const CallSite& site, const AccessCheck& access,
                                                  const CommandRegistry& commands);

// Called exactly once per call, on the main thread.
using Answer = std::move_only_function<void(CommandResult)>;

// Routes the call and runs its command on the thread it asks for; the answer always comes back
// on the main thread. A command that throws is answered with the error.
void dispatch_call(Runtime& runtime, PageCall call, const CallSite& site, Answer answer);

}  // namespace tenon
