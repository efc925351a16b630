#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace tenon {

// The wire's names, for the bridge's scripts and every transport. Arrays, so that GLib and
// WebKit get them as C strings too.
//
// The script world of the bridge, which no page script can reach.
inline constexpr char bridge_world[] = "tenon";
// The script message handler of the bridge's world: the default transport.
inline constexpr char message_handler[] = "tenon";
// The shell's own URI scheme, the other transport: one POST per call to the call base followed by
// the escaped command, with one header that carries the key and ids.
inline constexpr char bridge_scheme[] = "tenon";
inline constexpr char call_base[] = "tenon://call/";
inline constexpr char call_header_name[] = "Tenon-Call";
static_assert(std::string_view(call_base).starts_with(bridge_scheme) &&
              std::string_view(call_base).substr(std::string_view(bridge_scheme).size()).starts_with("://"));

// A page call's arguments may take this many bytes of JSON text, and nest this deep; the
// command name, escaped, this many bytes. An answer may take this many bytes of JSON text.
inline constexpr std::size_t max_call_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t max_argument_depth = 128;
inline constexpr std::size_t max_command_bytes = 1024;
inline constexpr std::size_t max_answer_bytes = 64 * 1024 * 1024;
// The arguments of one page's calls that are received and not yet answered may take this many
// bytes together; a call past it is refused at once.
inline constexpr std::size_t max_bytes_in_flight = 32 * 1024 * 1024;
// What a script message's body may take as UTF-8: the bridge lets through arguments of at most
// max_call_bytes UTF-16 units, each at most three bytes, after two ids and the command name.
inline constexpr std::size_t max_message_bytes = 3 * max_call_bytes + max_command_bytes + 64;

// "invalid call: the arguments are larger than the limit of ... bytes"
std::string call_limit_text();

// The page's two handlers of a call: one for the answer, one for an error.
struct CallIds {
    std::uint64_t callback = 0;
    std::uint64_t error = 0;
    bool operator==(const CallIds&) const = default;
};

// What a transport found with a call, none of it trusted yet.
//
// A script message "<key> <body>", the body "<callback id> <error id> <escaped command>
// <arguments>". The bridge's first message is "<key_handshake> <its document's origin>",
// answered with what that document's calls present.
struct PresentedMessage {
    std::string key;
};
// What a call presents is this run's key and its document's token, 65 characters, and the
// handshake's word is shorter still.
inline constexpr std::size_t max_key_bytes = 128;
struct MessageText {
    std::string_view key;
    std::string_view body;
};
// A script message split at its first space; nothing when no key of at most max_key_bytes
// comes first.
[[nodiscard]] std::optional<MessageText> split_message_text(std::string_view text);
// A request to the shell's scheme: its method and URI, the value of its one header "<key>
// <callback id> <error id>" (none when it had none), and the `Origin` header that the engine
// sets, which no page can change (none when it had none); the body holds the arguments. A
// preflight (OPTIONS) from the committed page's origin is answered with empty text.
struct PresentedRequest {
    std::string method;
    std::string uri;
    std::optional<std::string> call_header;
    std::optional<std::string> origin;
};
using PresentedCall = std::variant<PresentedMessage, PresentedRequest>;

// How the core reads a call's body: the body, or nothing when it is longer than `limit` bytes
// (the transport may stop reading there) or cannot be read. Called at most once, on the main
// thread, and only once the call's key and origin fit.
using CallBody = std::move_only_function<std::optional<std::string>(std::size_t limit)>;

// The answer's JSON text, or the error text the page's promise is rejected with.
using AnswerText = std::expected<std::string, std::string>;
// How the core settles a call through its transport; see BackendHost::page_call.
using CallReply = std::move_only_function<void(AnswerText)>;

// The Tenon-Call header's value, "<key> <callback id> <error id>".
struct CallHeader {
    std::string_view key;
    CallIds ids;
};
[[nodiscard]] std::optional<CallHeader> parse_call_header(std::string_view value);

// The escaped command of a request to call_base; nothing for any other URI.
[[nodiscard]] std::optional<std::string_view> requested_command(std::string_view uri);

// A script message's body split at its first three spaces; nothing when the ids cannot be
// read, since then nobody can be answered. The arguments are empty when the body ends after
// the command.
struct MessageParts {
    CallIds ids;
    std::string_view escaped_command;
    std::string_view arguments;
};
[[nodiscard]] std::optional<MessageParts> split_message_body(std::string_view body);

// The command name as called ("plugin:window|inner_size"), or the error the call is answered
// with.
[[nodiscard]] std::expected<std::string, std::string> decode_command(std::string_view escaped);

// The arguments' JSON text as an object, or the error the call is answered with. Refuses text
// past max_call_bytes and values nested deeper than max_argument_depth before building them.
[[nodiscard]] std::expected<nlohmann::json, std::string> decode_arguments(std::string_view text);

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

// What a script message's reply carries for an error: {"error": text} as JSON text.
std::string message_error_text(std::string_view error);

}  // namespace tenon
