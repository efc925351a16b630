/*
 * Sets thread builder fields by value, formats OS error codes, and turns an exception that escaped
 * a thread's closure into a ThreadFailure by way of fatal.
 */
#include <system_error>

#include "tenon/thread.hpp"

namespace tenon {

ThreadBuilder set_thread_name(ThreadBuilder builder, std::string name) {
    builder.name = std::move(name);
    return builder;
}

ThreadBuilder set_stack_size(ThreadBuilder builder, std::size_t bytes) {
    builder.stack_size = bytes;
    return builder;
}

std::string SystemError::describe() const {
    // Gives the system's text for the code followed by the raw number, so code 2 ends in "(os
    // error 2)".
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

namespace detail {

// The exception's what() text is added only for std::exception types, and the ThreadFailure
// carries the message of the FatalStop thrown out of fatal.
ThreadFailure report_escaped_exception(std::exception_ptr escaped) {
    std::string message = "a thread's closure threw an exception";
    try {
        std::rethrow_exception(escaped);
    } catch (const std::exception& error) {
        message.append(": ").append(error.what());
    } catch (...) {
    }
    try {
        fatal(message);
    } catch (const FatalStop& stop) {
        return ThreadFailure{stop.message};
    }
}

}  // namespace detail
}  // namespace tenon
