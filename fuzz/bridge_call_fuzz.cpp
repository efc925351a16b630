// Page calls: any bytes that reach the shell, on either road, decode or are dropped without
// harm, and what decodes is routed through the application's own access check and command
// groups. Decoded arguments are always an object, an answer is always text or an error, and no
// input but this run's own key passes for one of its keys.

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

void route(const tenon::DecodedCall& decoded) {
    if (!decoded.call) return;
    if (!decoded.call->args.is_object()) std::abort();
    (void)tenon::answer_text(decoded.call->args);
    const tenon::CallSite sites[] = {
        {"main", "main", tenon::LocalOrigin{}},
        {"main", "main", tenon::RemotePage{"http://127.0.0.1:9/"}},
        {decoded.call->command, decoded.call->command, tenon::LocalOrigin{}},
    };
    for (const auto& site : sites) {
        auto routed = tenon::route_call(*decoded.call, site, shell().context.access, shell().commands);
        if (routed && routed->command->run == nullptr) std::abort();
    }
}

}  // namespace

// The first byte picks the road. A message is its body as the bridge sends it after the key
// ("<callback> <error> <escaped command> <arguments>"). A scheme call is the Tenon-Call
// header's value, NUL, the path, NUL, the body; an odd road byte past 1 stands for a body that
// was not read for its size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t road = data[0];
    const std::string_view input = fuzz::as_text(data + 1, size - 1);

    if (road % 2 == 0) {
        if (auto decoded = tenon::decode_message_body(input)) route(*decoded);
        return 0;
    }
    const auto [header, rest] = fuzz::split_at_nul(input);
    const auto [path, body] = fuzz::split_at_nul(rest);
    if (shell().keys.kind_of(header)) std::abort();
    auto parsed = tenon::parse_call_header(header);
    if (!parsed) return 0;
    if (shell().keys.kind_of(parsed->key)) std::abort();
    std::optional<std::string_view> read;
    if (road & 2) read = body;
    route(tenon::decode_scheme_call(parsed->ids, path, read));
    return 0;
}
