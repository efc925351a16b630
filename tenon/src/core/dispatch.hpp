#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A call that the access check let through, on its way to its command.
struct RoutedCall {
    const Command* command = nullptr;
    std::string name;  // the part after "|": "inner_size"
    std::vector<std::optional<std::uint64_t>> scope_ids;
};

// The access check decides from the command's name and the caller alone, when the call is held
// to the grants at all; then "plugin:GROUP|CMD" goes to the group's command. The error is the
// answer: "Command {} not allowed by ACL", "Command {} not found".
[[nodiscard]] std::expected<RoutedCall, std::string> route_call(std::string_view command, const CallSite& site,
                                                                const AccessCheck& access,
                                                                const CommandRegistry& commands);

// A call's arguments as the page sent them: JSON text from `start` on. Kept as text until the
// command runs, which is far smaller than the decoded value.
struct ArgumentsText {
    std::string text;
    std::size_t start = 0;
    std::string_view view() const { return std::string_view(text).substr(start); }
    std::size_t size() const { return text.size() - start; }
};

// Arguments of at most this many bytes for a command of the main thread are decoded there and
// answered at once. Larger ones, and every call of a worker command, are decoded on a worker,
// where neither decoding nor freeing millions of values can stall the UI.
inline constexpr std::size_t inline_argument_bytes = 64 * 1024;
// Whether the call is decoded, run and answered before dispatch_call returns.
bool answered_at_once(const RoutedCall& routed, std::size_t argument_bytes);

// Called once per call, on the main thread, with the answer's text; error texts have what the
// page sent escaped. Never called for a call still queued when the shell ends.
using Answer = std::move_only_function<void(AnswerText)>;

// Decodes the arguments and runs the command on the thread it asks for. A command that throws
// is answered with the error; work for a page that has gone is answered without running.
void dispatch_call(Runtime& runtime, RoutedCall routed, ArgumentsText args, const CallSite& site, Answer answer);

}  // namespace tenon
