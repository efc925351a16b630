#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_group.hpp"

namespace tenon {

// A page call's arguments may take this many bytes of JSON text, and nest this deep; the
// command name, escaped, this many bytes. An answer may take this many bytes of JSON text.
inline constexpr std::size_t max_call_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t max_argument_depth = 128;
inline constexpr std::size_t max_command_bytes = 1024;
inline constexpr std::size_t max_answer_bytes = 64 * 1024 * 1024;

// "invalid call: the arguments are larger than the limit of ... bytes"
std::string call_limit_text();

// One call as the page made it.
struct PageCall {
    std::string command;  // as called, "plugin:window|inner_size"
    nlohmann::json args;  // always an object
};

// The page's two handlers of a call: one for the answer, one for an error.
struct CallIds {
    std::uint64_t callback = 0;
    std::uint64_t error = 0;
    bool operator==(const CallIds&) const = default;
};

// A call that carried one of this run's keys: the call itself, or the error text it is
// answered with.
struct DecodedCall {
    CallIds ids;
    std::expected<PageCall, std::string> call;
};

// The one header of a call over the shell's scheme, "Tenon-Call: <key> <callback id> <error id>".
struct CallHeader {
    std::string_view key;
    CallIds ids;
};
inline constexpr std::string_view call_header_name = "Tenon-Call";
std::optional<CallHeader> parse_call_header(std::string_view value);

// A POST to tenon://call/<escaped command>: `path` is "/<escaped command>", `body` the
// arguments' JSON text, or nothing when the transport stopped reading past max_call_bytes.
DecodedCall decode_scheme_call(CallIds ids, std::string_view path, std::optional<std::string_view> body);

// The body of a script message, after its key: "<callback id> <error id> <escaped command> <arguments>".
// Nothing when the ids cannot be read, since then nobody can be answered.
std::optional<DecodedCall> decode_message_body(std::string_view body);

// The JSON text of an answer; text that is not UTF-8 is replaced, never thrown about. A binary
// value is written as an array of byte numbers. An answer past max_answer_bytes is an error.
[[nodiscard]] std::expected<std::string, std::string> answer_text(const nlohmann::json& answer);

// The document events that the page API and the bridge share: a call in, an answer and a shell
// event out.
inline constexpr std::string_view call_event = "tenon:call";
inline constexpr std::string_view answer_event = "tenon:answer";
inline constexpr std::string_view shell_event = "tenon:event";
// What the bridge posts first, with its document's origin, to be handed its key.
inline constexpr std::string_view key_handshake = "key";
// The function of the bridge's world that scripts evaluated in a page call, naming the token of
// the document they are meant for.
inline constexpr std::string_view delivery_function = "tenonDeliver";

}  // namespace tenon
