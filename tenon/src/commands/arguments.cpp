/*
 * Implements the Arguments reader and the helpers that word its errors. Every read first checks
 * the sticky error, then looks the name up with find, which treats arguments that are not an
 * object, and null values, as absent. Required reads go through required, so a missing key becomes
 * the error, then reuse the optional read for the kind check. Error texts quote the argument's
 * name and show either the offending number, cut to 40 characters, or the value's kind from
 * kind_of. whole_number does the range checks for integers and bytes alike.
 */
#include "commands/arguments.hpp"

#include <cmath>

namespace tenon {
namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string shown(const nlohmann::json& value) {
    // The replace handler swaps invalid UTF-8 for a replacement character instead of throwing, so
    // building an error text cannot itself fail.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::size_t longest = 40;
    // A 50-character number shows as its first 40 characters followed by "...".
    if (text.size() > longest) text = text.substr(0, longest) + "...";
    return text;
}

std::string range_text(std::int64_t min, std::int64_t max) {
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// The value as an integer in [min, max], if it is one.
std::optional<std::int64_t> whole_number(const nlohmann::json& value, std::int64_t min, std::int64_t max) {
    std::int64_t whole = 0;
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        // Compared with max before the cast, so 2^64-1 is refused rather than wrapping to a
        // negative value.
        if (unsigned_value > static_cast<std::uint64_t>(max)) return std::nullopt;
        whole = static_cast<std::int64_t>(unsigned_value);
    } else if (value.is_number_integer()) {
        whole = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double real = value.get<double>();
        // The page sends 3.0 as 3, but a computed size may arrive as 3.0000.
        if (!std::isfinite(real) || std::trunc(real) != real || real < static_cast<double>(min) ||
            real > static_cast<double>(max)) {
            return std::nullopt;
        }
        whole = static_cast<std::int64_t>(real);
    } else {
        return std::nullopt;
    }
    // Catches signed integers outside the range and enforces min on unsigned values, such as 0
    // against a min of 1.
    if (whole < min || whole > max) return std::nullopt;
    return whole;
}

}  // namespace

std::string_view Arguments::kind_of(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a text";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::discarded: return "nothing";
        // Every number type (signed, unsigned, float) lands here.
        default: return "a number";
    }
}

const nlohmann::json* Arguments::find(std::string_view name) const {
    // Arguments sent as an array or as null make every name read as absent.
    if (!args_.is_object()) return nullptr;
    auto held = args_.find(name);
    // {"x": null} reads the same as a missing "x".
    if (held == args_.end() || held->is_null()) return nullptr;
    return &*held;
}

const nlohmann::json* Arguments::required(std::string_view name) {
    if (failed()) return nullptr;
    const nlohmann::json* value = find(name);
    // Reached only when nothing has failed yet, so this cannot replace an earlier error.
    if (value == nullptr) error_ = "missing argument " + quoted(name);
    return value;
}

void Arguments::fail(std::string_view name, std::string_view problem) {
    // Only the first problem is kept; later calls are ignored.
    if (!failed()) error_ = "argument " + quoted(name) + " " + std::string(problem);
}

void Arguments::wrong_kind(std::string_view name, std::string_view wanted, const nlohmann::json& got) {
    // Numbers are shown by value, so a range error names what was sent, for example "not 300";
    // other values are named by their kind.
    if (got.is_number()) {
        fail(name, "must be " + std::string(wanted) + ", not " + shown(got));
    } else {
        fail(name, "must be " + std::string(wanted) + ", not " + std::string(kind_of(got)));
    }
}

std::expected<void, std::string> Arguments::finish() const {
    if (error_) return std::unexpected(*error_);
    return {};
}

std::optional<std::string> Arguments::optional_text(std::string_view name) {
    if (failed()) return std::nullopt;
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) {
        wrong_kind(name, "a text", *value);
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::string Arguments::text(std::string_view name) {
    // The value is looked up twice: once here to report its absence, once inside optional_text for
    // the kind check. Any failure yields an empty string.
    if (required(name) == nullptr) return {};
    return optional_text(name).value_or(std::string());
}

std::optional<std::string> Arguments::optional_path(std::string_view name) {
    auto path = optional_text(name);
    // optional_text answers nothing on a kind error, so the NUL check runs only on real text.
    if (path && path->find('\0') != std::string::npos) {
        fail(name, "must be a path without NUL characters");
        return std::nullopt;
    }
    return path;
}

std::string Arguments::path(std::string_view name) {
    if (required(name) == nullptr) return {};
    return optional_path(name).value_or(std::string());
}

std::vector<std::string> Arguments::paths(std::string_view name) {
    std::vector<std::string> paths = texts(name);
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (paths[index].find('\0') != std::string::npos) {
            // For ["a", "b\0c"] this names item 1.
            fail(name, "must hold paths without NUL characters, but item " + std::to_string(index) + " has one");
            return {};
        }
    }
    return paths;
}

std::optional<bool> Arguments::optional_boolean(std::string_view name) {
    if (failed()) return std::nullopt;
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) {
        wrong_kind(name, "true or false", *value);
        return std::nullopt;
    }
    return value->get<bool>();
}

bool Arguments::boolean(std::string_view name) {
    if (required(name) == nullptr) return false;
    return optional_boolean(name).value_or(false);
}

std::optional<double> Arguments::optional_number(std::string_view name) {
    if (failed()) return std::nullopt;
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number()) {
        wrong_kind(name, "a number", *value);
        return std::nullopt;
    }
    return value->get<double>();
}

double Arguments::number(std::string_view name) {
    if (required(name) == nullptr) return 0;
    return optional_number(name).value_or(0);
}

std::optional<std::int64_t> Arguments::optional_integer(std::string_view name, std::int64_t min, std::int64_t max) {
    if (failed()) return std::nullopt;
    const nlohmann::json* value = find(name);
    if (value == nullptr) return std::nullopt;
    auto whole = whole_number(*value, min, max);
    // For 3.5 against [0, 10] the error reads: argument "x" must be a whole number from 0 to 10,
    // not 3.5.
    if (!whole) wrong_kind(name, range_text(min, max), *value);
    return whole;
}

std::int64_t Arguments::integer(std::string_view name, std::int64_t min, std::int64_t max) {
    if (required(name) == nullptr) return 0;
    return optional_integer(name, min, max).value_or(0);
}

std::vector<std::uint8_t> Arguments::bytes(std::string_view name) {
    const nlohmann::json* value = required(name);
    if (value == nullptr) return {};
    if (!value->is_array()) {
        wrong_kind(name, "an array of bytes", *value);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const nlohmann::json& item : *value) {
        auto byte = whole_number(item, 0, 255);
        if (!byte) {
            // bytes.size() equals the failing item's index, because every earlier item was pushed;
            // [1, 300] reports item 1 as 300.
            fail(name, "must hold bytes (whole numbers from 0 to 255), but item " + std::to_string(bytes.size()) +
                           " is " + (item.is_number() ? shown(item) : std::string(kind_of(item))));
            return {};
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

std::vector<std::string> Arguments::texts(std::string_view name) {
    const nlohmann::json* value = required(name);
    if (value == nullptr) return {};
    if (!value->is_array()) {
        wrong_kind(name, "an array of texts", *value);
        return {};
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (const nlohmann::json& item : *value) {
        if (!item.is_string()) {
            // As with bytes, texts.size() is the index of the failing item.
            fail(name, "must hold texts, but item " + std::to_string(texts.size()) + " is " +
                           std::string(kind_of(item)));
            return {};
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

const nlohmann::json& Arguments::value(std::string_view name) {
    // A static null lets callers always get a reference, even after a failure; it lives for the
    // whole program.
    static const nlohmann::json null_value;
    const nlohmann::json* value = required(name);
    return value != nullptr ? *value : null_value;
}

const nlohmann::json* Arguments::optional_value(std::string_view name) {
    if (failed()) return nullptr;
    // Null both when absent and when an earlier read failed, so callers cannot tell these cases
    // apart without failed().
    return find(name);
}

}  // namespace tenon
