// Page calls: any bytes a page can send, over either transport, decode or are dropped without
// harm, and what decodes is routed through the application's own access check and command
// groups. A call that does not carry this run's key is never decoded, and decoded arguments
// are always an object.

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/builtin_groups.hpp"
#include "context/build_shell_context.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "fuzz_input.hpp"

namespace {

// The key seeds carry, so that the fuzzer starts from calls that get past it.
const tenon::InvokeKey this_run_key("00112233445566778899aabbccddeeff");
const tenon::InvokeKey other_key("ffeeddccbbaa99887766554433221100");

struct Shell {
    tenon::ShellContext context = quorvanell::build_shell_context({});
    tenon::CommandRegistry commands;
    Shell() { tenon::register_builtin_groups(commands); }
};

const Shell& shell() {
    static const Shell instance;
    return instance;
}

// The parts of a scheme call, NUL-separated: path, key, callback id, error id, then the body.
// A missing header part means the header is absent.
tenon::SchemeCall scheme_call(std::string_view input, bool over_limit) {
    std::vector<std::string_view> parts;
    for (int i = 0; i < 4; ++i) {
        const auto [part, rest] = fuzz::split_at_nul(input);
        parts.push_back(part);
        input = rest;
    }
    const auto header = [&](std::size_t i) -> std::optional<std::string_view> {
        if (parts[i].empty()) return std::nullopt;
        return parts[i];
    };
    return {parts[0], header(1), header(2), header(3), input, over_limit};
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
        if (!routed) (void)tenon::answer_text(routed.error());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t transport = data[0];
    const std::string_view input = fuzz::as_text(data + 1, size - 1);
    const bool key_in_input = input.find(other_key.text()) != std::string_view::npos;

    if (transport % 2 == 0) {
        if (auto decoded = tenon::decode_message_call(input, this_run_key)) route(*decoded);
        if (!key_in_input && tenon::decode_message_call(input, other_key)) std::abort();
    } else {
        const auto request = scheme_call(input, transport & 2);
        if (auto decoded = tenon::decode_scheme_call(request, this_run_key)) route(*decoded);
        if (!key_in_input && tenon::decode_scheme_call(request, other_key)) std::abort();
    }
    return 0;
}
