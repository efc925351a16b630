#pragma once

#include <expected>
#include <source_location>
#include <string_view>
#include <utility>

#include "tenon/fatal.hpp"

namespace quorvanell {

// What the stop of a built-in literal that does not parse says before the parser's error.
inline constexpr std::string_view unwrap_failure_text = "called `Result::unwrap()` on an `Err` value";

// The value of a parse of a built-in literal; an error is a fatal stop at the caller's place.
template <class Value, class Error>
[[nodiscard]] Value unwrap(std::expected<Value, Error>&& result,
                           std::source_location where = std::source_location::current()) {
    return tenon::value_or_stop(std::move(result), unwrap_failure_text, where);
}

}  // namespace quorvanell
