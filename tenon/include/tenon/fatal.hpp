#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tenon {

// Thrown once a fatal stop's report has been written; caught at the top of `main` and of every
// thread that Tenon starts, which then end the process or give a failed outcome.
struct FatalStop {
    std::string message;
};

// How the process ends once a fatal stop's report has been written, wherever it is caught:
// status 101, standard streams flushed, and no exit handlers, since other threads may still be
// using what those would tear down.
[[noreturn]] void end_after_fatal_stop();

// Writes the report to standard error, one line naming the thread, the source location and
// the message, and throws FatalStop.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The name of the calling thread as reports show it: the name it was started with, "main" for
// the process's first thread once the entry has named it, "unnamed" otherwise.
std::string_view current_thread_name();
// Only what the calling thread's reports show; set_system_and_reported_thread_name (thread.hpp)
// names it for the system as well.
void set_reported_thread_name(std::string name);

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

// The value of a result that must hold one; an error is a fatal stop whose message is
// `message`, ": " and the error's diagnostic form.
template <class Value, class Error>
[[nodiscard]] Value value_or_stop(std::expected<Value, Error>&& result, std::string_view message,
                                  std::source_location where = std::source_location::current()) {
    if (!result) fatal(std::string(message) + ": " + diagnostic_form(result.error()), where);
    return std::move(*result);
}

}  // namespace tenon
