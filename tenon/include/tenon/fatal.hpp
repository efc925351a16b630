#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tenon {

// Thrown once a fatal stop's report has been written; caught at the top of `main` and of every
// thread that Tenon starts, which then end with status 101 or a failed outcome.
struct FatalStop {
    std::string message;
};

// Writes the report (thread name, source location, message) to standard error and throws
// FatalStop.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The name of the calling thread as reports show it: the name it was started with, "main" for
// the process's first thread once the entry has named it, "unnamed" otherwise.
std::string_view current_thread_name();
void name_current_thread(std::string name);

// The diagnostic form of an error value: its `describe()`, its `message`, or itself as text.
template <class Error>
std::string diagnostic_form(const Error& error) {
    if constexpr (requires { error.describe(); }) {
        return std::string(error.describe());
    } else if constexpr (requires { error.message; }) {
        return std::string(error.message);
    } else {
        return std::string(error);
    }
}

// The value of a result that must hold one; an error is a fatal stop naming it.
template <class Value, class Error>
Value value_or_stop(std::expected<Value, Error>&& result,
                    std::source_location where = std::source_location::current()) {
    if (!result) fatal("a required step failed: " + diagnostic_form(result.error()), where);
    return std::move(*result);
}

}  // namespace tenon
