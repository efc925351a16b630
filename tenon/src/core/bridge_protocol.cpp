/*
 * Reads and checks what a transport hands over for a page call, and writes answer text back. A
 * script message goes through split_message_text and then split_message_body. A scheme request
 * goes through requested_command and parse_call_header. Both paths then meet in decode_command and
 * decode_arguments, which turn the escaped name and the JSON arguments into a command string and
 * an object, or into the error text the call is answered with. Those refusals all begin with
 * "invalid call: ", while the answer-size error does not. Returned views point into the caller's
 * text, which must outlive them.
 */
#include "core/bridge_protocol.hpp"

#include <charconv>
#include <utility>

#include <boost/url/decode_view.hpp>
#include <boost/url/pct_string_view.hpp>

namespace tenon {
namespace {

using nlohmann::json;

// Thrown from the parse callback to abandon parsing at once, before the too-deep container is
// built; parse_limited catches it ahead of json::exception.
struct TooDeep {};

std::string invalid(std::string_view why) { return "invalid call: " + std::string(why); }

}  // namespace

std::string call_limit_text() {
    return invalid("the arguments are larger than the limit of " + std::to_string(max_call_bytes) + " bytes");
}

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the page needs the rest.
std::string without_exception_tag(std::string_view what) {
    // Only a tag closed by "] " is removed; a message starting with '[' but lacking that pair is
    // returned whole.
    if (what.starts_with('[')) {
        if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

enum class ParseFailure { too_deep, not_json };

struct ParseProblem {
    ParseFailure kind;
    std::string detail;  // the parser's words, for text that is not JSON
};

// Parses `text`, refusing values nested deeper than `max_depth` before they are built.
[[nodiscard]] std::expected<json, ParseProblem> parse_limited(std::string_view text, std::size_t max_depth) {
    // Returning true keeps every value, so the callback limits depth and filters nothing; only an
    // opening of an object or array whose reported depth reaches max_depth throws.
    auto check = [max_depth](int depth, json::parse_event_t event, json&) {
        bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_depth) throw TooDeep{};
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), check);
    } catch (const TooDeep&) {
        return std::unexpected(ParseProblem{ParseFailure::too_deep, {}});
    } catch (const json::exception& error) {
        // Not only parse errors: a number past a double's range ("1e400") is out_of_range.
        return std::unexpected(ParseProblem{ParseFailure::not_json, without_exception_tag(error.what())});
    }
}

std::string too_deep_text() {
    return invalid("the arguments are nested deeper than " + std::to_string(max_argument_depth) + " levels");
}

// Accepts only a whole unsigned decimal: "42" gives 42, while "42x", "-1", "" and
// "18446744073709551616" (past uint64) give nothing.
std::optional<std::uint64_t> parse_id(std::string_view text) {
    std::uint64_t id = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (status != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return id;
}

// Splits off the text up to the first space.
std::pair<std::string_view, std::optional<std::string_view>> next_field(std::string_view text) {
    // For example, "a b c" gives {"a", "b c"}, "abc" gives {"abc", none}, and "a " gives {"a",
    // ""}.
    auto space = text.find(' ');
    if (space == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, space), text.substr(space + 1)};
}

// Both ids must read, since a call with either one unreadable has no handler to answer it.
std::optional<CallIds> parse_ids(std::string_view callback, std::string_view error) {
    auto first = parse_id(callback);
    auto second = parse_id(error);
    if (!first || !second) return std::nullopt;
    return CallIds{*first, *second};
}

// Writes {1, 255} as "[1,255]"; four bytes per element ("255,") plus the brackets bound the
// reservation.
std::string byte_array_text(const json::binary_t& bytes) {
    std::string text;
    text.reserve(bytes.size() * 4 + 2);
    text += '[';
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += ',';
        auto end = std::to_chars(digits, digits + sizeof digits, bytes[i]).ptr;
        text.append(digits, end);
    }
    text += ']';
    return text;
}

// Predicts byte_array_text's length without building it, so an oversized binary answer is refused
// before allocating: {1, 255} gives 2 brackets + 1 comma + 1 + 3 digits = 7, the length of
// "[1,255]".
std::size_t byte_array_size(const json::binary_t& bytes) {
    std::size_t size = 2 + (bytes.empty() ? 0 : bytes.size() - 1);
    for (std::uint8_t byte : bytes) size += byte >= 100 ? 3 : byte >= 10 ? 2 : 1;
    return size;
}

std::string answer_limit_text() {
    return "the answer is larger than the limit of " + std::to_string(max_answer_bytes) + " bytes";
}

}  // namespace

// "k 3 4" gives key "k" and ids {3, 4}; "k 3 4 5" fails because the error field "4 5" is not a
// number. The key itself is not checked here.
std::optional<CallHeader> parse_call_header(std::string_view value) {
    auto [key, after_key] = next_field(value);
    if (!after_key) return std::nullopt;
    auto [callback, error] = next_field(*after_key);
    if (!error) return std::nullopt;
    auto ids = parse_ids(callback, *error);
    if (!ids) return std::nullopt;
    return CallHeader{key, *ids};
}

std::optional<MessageText> split_message_text(std::string_view text) {
    // Only the first max_key_bytes + 1 characters are searched, so a space at index 128 still
    // yields a 128-byte key and a huge message without an early space costs no full scan.
    auto space = text.substr(0, max_key_bytes + 1).find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return MessageText{text.substr(0, space), text.substr(space + 1)};
}

std::optional<std::string_view> requested_command(std::string_view uri) {
    if (!uri.starts_with(call_base)) return std::nullopt;
    uri.remove_prefix(std::string_view(call_base).size());
    return uri;
}

std::optional<MessageParts> split_message_body(std::string_view body) {
    // "1 2 cmd {}" gives ids {1, 2}, command "cmd" and arguments "{}"; spaces after the third stay
    // in the arguments, and "1 2" alone gives nothing.
    auto [callback, after_callback] = next_field(body);
    if (!after_callback) return std::nullopt;
    auto [error, rest] = next_field(*after_callback);
    if (!rest) return std::nullopt;
    auto ids = parse_ids(callback, error);
    if (!ids) return std::nullopt;
    auto [command, args] = next_field(*rest);
    // Empty arguments still point into the body, where they would start.
    return MessageParts{*ids, command, args.value_or(rest->substr(rest->size()))};
}

std::expected<std::string, std::string> decode_command(std::string_view escaped) {
    // Checks run cheapest first: emptiness, escaped length, stray '/' or ' ', then percent-escape
    // validity (a bad one such as "%zz" fails), and only then decoding.
    if (escaped.empty()) return std::unexpected(invalid("no command name"));
    if (escaped.size() > max_command_bytes) {
        return std::unexpected(invalid("the command name is longer than " + std::to_string(max_command_bytes) +
                                       " bytes"));
    }
    // The bridge escapes every "/" and " " of a name, so an unescaped one is not a call of ours.
    if (escaped.find_first_of("/ ") != std::string_view::npos) return std::unexpected(invalid("malformed command name"));
    auto checked = boost::urls::make_pct_string_view(escaped);
    if (!checked) return std::unexpected(invalid("malformed command name"));
    std::string command;
    command.reserve(checked->decoded_size());
    // Dereferencing twice yields the decoded view, so "%3A" becomes ':'; a decoded '/' or space is
    // kept as part of the name.
    for (char c : **checked) command.push_back(c);
    return command;
}

std::expected<json, std::string> decode_arguments(std::string_view text) {
    // The size check precedes any parsing. Empty arguments are not JSON and get the not-JSON
    // error. "[1]" gives "invalid call: the arguments must be a JSON object, not array".
    if (text.size() > max_call_bytes) return std::unexpected(call_limit_text());
    // What the page API sends for a call without arguments, the most common call of all.
    if (text == "{}") return json::object();
    auto args = parse_limited(text, max_argument_depth);
    if (!args) {
        return std::unexpected(args.error().kind == ParseFailure::too_deep
                                   ? too_deep_text()
                                   : invalid("the arguments are not JSON: " + args.error().detail));
    }
    if (!args->is_object()) {
        return std::unexpected(invalid(std::string("the arguments must be a JSON object, not ") + args->type_name()));
    }
    return std::move(*args);
}

std::expected<std::string, std::string> answer_text(const json& answer) {
    // A binary value is written by hand as a plain number array, sized before it is built.
    if (answer.is_binary()) {
        if (byte_array_size(answer.get_binary()) > max_answer_bytes) return std::unexpected(answer_limit_text());
        return byte_array_text(answer.get_binary());
    }
    // Compact output without ASCII escaping; invalid UTF-8 is replaced rather than thrown. Unlike
    // the binary case, the text is built before its size is checked.
    std::string text = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > max_answer_bytes) return std::unexpected(answer_limit_text());
    return text;
}

std::string message_error_text(std::string_view error) {
    return json{{"error", error}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace tenon
