#include "core/bridge_protocol.hpp"

#include <charconv>
#include <utility>

#include <boost/url/decode_view.hpp>
#include <boost/url/pct_string_view.hpp>

namespace tenon {
namespace {

using nlohmann::json;

struct TooDeep {};

std::string invalid(std::string_view why) { return "invalid call: " + std::string(why); }

std::string limit_text() {
    return invalid("the arguments are larger than the limit of " + std::to_string(max_call_bytes) + " bytes");
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the page needs the rest.
std::string without_exception_tag(std::string_view what) {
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
std::expected<json, ParseProblem> parse_limited(std::string_view text, std::size_t max_depth) {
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

// Only the scalar members of the outermost object; everything nested is dropped unbuilt, however
// big or deep it is.
std::optional<json> parse_top_level_scalars(std::string_view text) {
    auto keep = [](int depth, json::parse_event_t event, json&) {
        if (depth == 0) return true;
        if (depth == 1) return event != json::parse_event_t::object_start && event != json::parse_event_t::array_start;
        return false;
    };
    try {
        return json::parse(text.begin(), text.end(), keep);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::string too_deep_text() {
    return invalid("the arguments are nested deeper than " + std::to_string(max_argument_depth) + " levels");
}

std::expected<json, std::string> object_arguments(json args) {
    if (!args.is_object()) {
        return std::unexpected(invalid(std::string("the arguments must be a JSON object, not ") + args.type_name()));
    }
    return args;
}

std::optional<std::uint64_t> parse_id(std::string_view text) {
    std::uint64_t id = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (status != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return id;
}

std::expected<std::string, std::string> command_from_path(std::string_view path) {
    if (!path.starts_with('/') || path.size() == 1) return std::unexpected(invalid("no command name"));
    path.remove_prefix(1);
    // The bridge escapes every "/" of a name, so a second one is not a call of ours.
    if (path.find('/') != std::string_view::npos) return std::unexpected(invalid("malformed command path"));
    auto escaped = boost::urls::make_pct_string_view(path);
    if (!escaped) return std::unexpected(invalid("malformed command path"));
    std::string command;
    for (char c : **escaped) command.push_back(c);
    return command;
}

}  // namespace

std::optional<DecodedCall> decode_scheme_call(const SchemeCall& request, const InvokeKey& key) {
    if (!request.key || !key.matches(*request.key)) return std::nullopt;

    DecodedCall decoded{0, 0, std::unexpected(std::string())};
    auto callback = request.callback ? parse_id(*request.callback) : std::nullopt;
    auto error = request.error ? parse_id(*request.error) : std::nullopt;
    if (!callback || !error) {
        decoded.call = std::unexpected(invalid("the callback ids are missing or malformed"));
        return decoded;
    }
    decoded.callback = *callback;
    decoded.error = *error;

    auto command = command_from_path(request.path);
    if (!command) {
        decoded.call = std::unexpected(command.error());
        return decoded;
    }
    if (request.body_over_limit || request.body.size() > max_call_bytes) {
        decoded.call = std::unexpected(limit_text());
        return decoded;
    }
    auto args = parse_limited(request.body, max_argument_depth);
    if (!args) {
        decoded.call = std::unexpected(args.error().kind == ParseFailure::too_deep
                                           ? too_deep_text()
                                           : invalid("the arguments are not JSON: " + args.error().detail));
        return decoded;
    }
    auto object = object_arguments(std::move(*args));
    if (!object) {
        decoded.call = std::unexpected(object.error());
        return decoded;
    }
    decoded.call = PageCall{std::move(*command), std::move(*object)};
    return decoded;
}

std::optional<DecodedCall> decode_message_call(std::string_view text, const InvokeKey& key) {
    // One level more for the envelope around the arguments. Arguments that are too big or too
    // deep are skipped unread, so that the call can still be answered.
    std::optional<std::string> refused;
    std::optional<json> message;
    if (text.size() > max_call_bytes) {
        refused = limit_text();
    } else if (auto parsed = parse_limited(text, max_argument_depth + 1)) {
        message = std::move(*parsed);
    } else if (parsed.error().kind == ParseFailure::too_deep) {
        refused = too_deep_text();
    }
    if (refused) message = parse_top_level_scalars(text);
    if (!message || !message->is_object()) return std::nullopt;

    auto member = [&](std::string_view name) -> const json* {
        auto found = message->find(name);
        return found == message->end() ? nullptr : &*found;
    };
    const json* presented = member("key");
    if (presented == nullptr || !presented->is_string() || !key.matches(presented->get_ref<const std::string&>())) {
        return std::nullopt;
    }
    const json* callback = member("callback");
    const json* error = member("error");
    // Without its ids a call cannot be answered.
    if (callback == nullptr || error == nullptr || !callback->is_number_unsigned() || !error->is_number_unsigned()) {
        return std::nullopt;
    }

    DecodedCall decoded{callback->get<std::uint64_t>(), error->get<std::uint64_t>(), std::unexpected(std::string())};
    const json* command = member("cmd");
    if (refused) {
        decoded.call = std::unexpected(std::move(*refused));
    } else if (command == nullptr || !command->is_string() || command->get_ref<const std::string&>().empty()) {
        decoded.call = std::unexpected(invalid("no command name"));
    } else if (const json* args = member("args"); args == nullptr) {
        decoded.call = PageCall{command->get<std::string>(), json::object()};
    } else if (auto object = object_arguments(std::move(message->at("args"))); !object) {
        decoded.call = std::unexpected(object.error());
    } else {
        decoded.call = PageCall{command->get<std::string>(), std::move(*object)};
    }
    return decoded;
}

std::string answer_text(const json& answer) {
    if (!answer.is_binary()) return answer.dump(-1, ' ', false, json::error_handler_t::replace);
    const auto& bytes = answer.get_binary();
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

}  // namespace tenon
