// Page calls: any bytes that reach the shell, by either transport, decode or are dropped
// without harm, and what decodes is routed through the application's own access check and
// command groups. Decoded arguments are always an object, an answer is always text or an
// error, and no input but this run's own key passes for one of its keys.

#include <cstdlib>
#include <string>

#include "commands/builtin_groups.hpp"
#include "context/build_shell_context.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "core/invoke_key.hpp"
#include "fuzz_input.hpp"

namespace {

struct Shell {
    tenon::ShellContext context = quorvanell::build_shell_context({});
    tenon::CommandRegistry commands;
    tenon::BridgeKeys keys;
    Shell() { tenon::register_builtin_groups(commands); }
};

const Shell& shell() {
    static const Shell instance;
    return instance;
}

// What the core does with a call's command and arguments once its key fits, in its order.
void route(std::string_view escaped_command, std::string_view arguments) {
    auto command = tenon::decode_command(escaped_command);
    if (!command) return;
    const tenon::CallSite sites[] = {
        {"main", "main", tenon::LocalOrigin{}},
        {"main", "main", tenon::RemotePage{"http://127.0.0.1:9/"}},
        {*command, *command, tenon::LocalOrigin{}},
    };
    for (const auto& site : sites) {
        auto routed = tenon::route_call(*command, site, shell().context.access, shell().commands);
        if (routed && routed->command->run == nullptr) std::abort();
    }
    auto args = tenon::decode_arguments(arguments);
    if (!args) return;
    if (!args->is_object()) std::abort();
    (void)tenon::answer_text(*args);
}

}  // namespace

// The first byte picks the transport. A message is its body as the bridge sends it after the
// key ("<callback> <error> <escaped command> <arguments>"). A scheme call is the Tenon-Call
// header's value, NUL, the URI, NUL, the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t transport = data[0];
    const std::string_view input = fuzz::as_text(data + 1, size - 1);

    if (transport % 2 == 0) {
        if (auto parts = tenon::split_message_body(input)) route(parts->escaped_command, parts->arguments);
        return 0;
    }
    const auto [header, rest] = fuzz::split_at_nul(input);
    const auto [uri, body] = fuzz::split_at_nul(rest);
    if (shell().keys.kind_of(header)) std::abort();
    auto parsed = tenon::parse_call_header(header);
    if (!parsed) return 0;
    if (shell().keys.kind_of(parsed->key)) std::abort();
    if (auto command = tenon::requested_command(uri)) route(*command, body);
    return 0;
}
