#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "tenon/fatal.hpp"
#include "tenon/shell_context.hpp"

namespace tenon {

// How to start a thread: no name and the system's default stack unless set.
struct ThreadBuilder {
    std::optional<std::string> name;
    std::optional<std::size_t> stack_size;  // bytes, reserved exactly when the thread starts
};

ThreadBuilder set_thread_name(ThreadBuilder builder, std::string name);
ThreadBuilder set_stack_size(ThreadBuilder builder, std::size_t bytes);

// Names the calling thread for reports and, cut to what the system keeps, for the system.
void set_system_and_reported_thread_name(std::string name);

// The operating system's error code, e.g. from a refused thread.
struct SystemError {
    int code = 0;
    // "Resource temporarily unavailable (os error 11)"
    std::string describe() const;
};

// A thread that ended by a fatal stop; its report has been written already.
struct ThreadFailure {
    std::string message;
};

// The system's handle of a started thread.
struct NativeThread {
    std::uintptr_t handle = 0;
};

namespace detail {
// Starts `body` on a new thread named and sized by `builder`.
[[nodiscard]] std::expected<NativeThread, SystemError> start_thread(const ThreadBuilder& builder,
                                                      std::move_only_function<void()> body);
// Waits without time-out for the thread to end and releases it; a failed wait is a fatal stop.
void join_native_thread(NativeThread thread);
// Reports an exception other than a fatal stop that left a thread's closure, as a fatal stop.
ThreadFailure report_escaped_exception(std::exception_ptr escaped);
}  // namespace detail

// What the join yields: the closure's result, or the failure of the thread.
template <class T>
using ThreadOutcome = std::expected<T, ThreadFailure>;

// A started thread and the slot its outcome goes to. The thread writes the slot before it
// ends; the joiner reads it only after the join, so the two never touch it at once.
template <class T>
struct JoinHandle {
    NativeThread thread;
    std::unique_ptr<std::optional<ThreadOutcome<T>>> slot;
};

// Starts `body` on a thread of its own. The closure runs inside a catch of fatal stops, which
// become the failed outcome.
template <class T>
[[nodiscard]] std::expected<JoinHandle<T>, SystemError> spawn_named_thread(ThreadBuilder builder,
                                                             std::move_only_function<T()> body) {
    auto slot = std::make_unique<std::optional<ThreadOutcome<T>>>();
    auto run = [into = slot.get(), body = std::move(body)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                body();
                into->emplace();
            } else {
                into->emplace(body());
            }
        } catch (const FatalStop& stop) {
            into->emplace(std::unexpected(ThreadFailure{stop.message}));
        } catch (...) {
            into->emplace(std::unexpected(detail::report_escaped_exception(std::current_exception())));
        }
    };
    auto thread = detail::start_thread(builder, std::move(run));
    if (!thread) return std::unexpected(thread.error());
    return JoinHandle<T>{*thread, std::move(slot)};
}

template <class T>
[[nodiscard]] ThreadOutcome<T> join_thread(JoinHandle<T> handle) {
    detail::join_native_thread(handle.thread);
    if (!handle.slot->has_value()) fatal("a required value was absent");
    return std::move(**handle.slot);
}

// The context-creation thread's result.
using ContextOutcome = ThreadOutcome<ShellContext>;

}  // namespace tenon
