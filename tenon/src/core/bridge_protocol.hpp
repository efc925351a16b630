#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/command_group.hpp"
#include "core/invoke_key.hpp"

namespace tenon {

// A page call's arguments may take this many bytes of JSON text, and nest this deep.
inline constexpr std::size_t max_call_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t max_argument_depth = 128;

// One call as the page made it.
struct PageCall {
    std::string command;  // as called, "plugin:window|inner_size"
    nlohmann::json args;  // always an object
};

// A call that carried this run's key: the call itself, or the error text it is answered with.
// The ids name the page's callbacks for the answer and for an error.
struct DecodedCall {
    std::uint64_t callback = 0;
    std::uint64_t error = 0;
    std::expected<PageCall, std::string> call;
};

// A POST to the shell's URI scheme, "ipc://localhost/<command, percent-encoded>", as the
// transport read it. Absent headers are absent.
struct SchemeCall {
    std::string_view path;  // "/plugin%3Aapp%7Cversion"
    std::optional<std::string_view> key;       // Tenon-Invoke-Key
    std::optional<std::string_view> callback;  // Tenon-Callback
    std::optional<std::string_view> error;     // Tenon-Error
    std::string_view body;  // the arguments as JSON text, at most max_call_bytes of them
    bool body_over_limit = false;  // the transport stopped reading after max_call_bytes
};

// Nothing when the key is missing or wrong: such a call gets no answer at all.
std::optional<DecodedCall> decode_scheme_call(const SchemeCall& request, const InvokeKey& key);

// A script message: {"cmd": ..., "args": {...}, "callback": n, "error": n, "key": "..."}.
// Nothing when the text does not carry this run's key (or is not a message at all, so that
// there is nobody to answer).
std::optional<DecodedCall> decode_message_call(std::string_view text, const InvokeKey& key);

// The JSON text of an answer; text that is not UTF-8 is replaced, never thrown about.
std::string answer_text(const nlohmann::json& answer);

}  // namespace tenon
