#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tenon {

// Reads a command's JSON arguments by name. The first problem sticks and names its argument;
// later reads then answer neutral values, and `finish()` reports the problem. A null value
// counts as absent. Keys that the command does not read are ignored.
class Arguments {
public:
    explicit Arguments(const nlohmann::json& args) : args_(args) {}
    // The reader keeps a reference: the arguments must outlive it.
    explicit Arguments(const nlohmann::json&& args) = delete;

    std::string text(std::string_view name);
    std::optional<std::string> optional_text(std::string_view name);
    // A text that names a file: a NUL inside would cut it short where the system reads it,
    // so one is refused.
    std::string path(std::string_view name);
    std::optional<std::string> optional_path(std::string_view name);
    std::vector<std::string> paths(std::string_view name);
    bool boolean(std::string_view name);
    std::optional<bool> optional_boolean(std::string_view name);
    double number(std::string_view name);
    std::optional<double> optional_number(std::string_view name);
    // A whole number in [min, max]; a number with a fraction is refused.
    std::int64_t integer(std::string_view name, std::int64_t min, std::int64_t max);
    std::optional<std::int64_t> optional_integer(std::string_view name, std::int64_t min, std::int64_t max);
    template <class Integer>
    Integer integer(std::string_view name) {
        return static_cast<Integer>(integer(name, lowest<Integer>(), highest<Integer>()));
    }
    template <class Integer>
    std::optional<Integer> optional_integer(std::string_view name) {
        auto value = optional_integer(name, lowest<Integer>(), highest<Integer>());
        if (!value) return std::nullopt;
        return static_cast<Integer>(*value);
    }
    // An array of whole numbers from 0 to 255.
    std::vector<std::uint8_t> bytes(std::string_view name);
    std::vector<std::string> texts(std::string_view name);
    // Any JSON value; the caller looks inside. Null when failed.
    const nlohmann::json& value(std::string_view name);
    const nlohmann::json* optional_value(std::string_view name);

    // For checks only the command can make; the text follows "argument \"name\" ".
    void fail(std::string_view name, std::string_view problem);
    bool failed() const { return error_.has_value(); }
    [[nodiscard]] std::expected<void, std::string> finish() const;

    // "a text", "a number", ...: how error texts name a JSON value's type.
    static std::string_view kind_of(const nlohmann::json& value);

private:
    // Integers the page can send exactly: JavaScript numbers hold integers up to 2^53.
    static constexpr std::int64_t largest_exact = (std::int64_t{1} << 53);
    template <class Integer>
    static constexpr std::int64_t lowest() {
        if constexpr (std::numeric_limits<Integer>::is_signed) {
            return std::max<std::int64_t>(std::numeric_limits<Integer>::lowest(), -largest_exact);
        } else {
            return 0;
        }
    }
    template <class Integer>
    static constexpr std::int64_t highest() {
        if constexpr (sizeof(Integer) >= sizeof(std::int64_t)) {
            return largest_exact;
        } else {
            return static_cast<std::int64_t>(std::numeric_limits<Integer>::max());
        }
    }

    const nlohmann::json* find(std::string_view name) const;
    const nlohmann::json* required(std::string_view name);
    void wrong_kind(std::string_view name, std::string_view wanted, const nlohmann::json& got);

    const nlohmann::json& args_;
    std::optional<std::string> error_;
};

// The error answer of a failed read, for `return arguments_error(args);`.
inline std::unexpected<std::string> arguments_error(const Arguments& args) {
    return std::unexpected(args.finish().error());
}

}  // namespace tenon
