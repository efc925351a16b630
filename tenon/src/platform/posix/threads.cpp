/*
 * Starts and joins POSIX threads for the thread builder and sets thread names. start_thread packs
 * the optional name and the body into a heap ThreadStart that thread_entry owns on the new thread,
 * where it names the thread and then runs the body. The system copy of a name is cut to Linux's
 * limit, while the full name stays the reported one.
 */
#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tenon/thread.hpp"

namespace tenon {
namespace {

// The handle is stored in a uintptr_t, so a pthread_t must fit in one.
static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

// Linux keeps 15 bytes of a thread's name; cut on a character boundary.
constexpr std::size_t system_name_limit = 15;

std::string system_thread_name(std::string_view name) {
    if (name.size() <= system_name_limit) return std::string(name);
    std::size_t end = system_name_limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return std::string(name.substr(0, end));
}

struct ThreadStart {
    std::optional<std::string> name;
    std::move_only_function<void()> body;
};

void* thread_entry(void* argument) {
    // The unique_ptr frees the ThreadStart once the body returns.
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    if (start->name) set_system_and_reported_thread_name(std::move(*start->name));
    start->body();
    return nullptr;
}

class ThreadAttributes {
public:
    // status_ keeps pthread_attr_init's result so the destructor destroys only attributes that
    // were initialised.
    ThreadAttributes() : status_(pthread_attr_init(&attributes_)) {}
    ~ThreadAttributes() {
        if (status_ == 0) pthread_attr_destroy(&attributes_);
    }
    int status() const { return status_; }
    pthread_attr_t* get() { return &attributes_; }

private:
    pthread_attr_t attributes_;
    int status_;
};

}  // namespace

void set_system_and_reported_thread_name(std::string name) {
    // The system's copy only helps debuggers and process lists; a refusal changes nothing else.
    pthread_setname_np(pthread_self(), system_thread_name(name).c_str());
    set_reported_thread_name(std::move(name));
}

namespace detail {

std::expected<NativeThread, SystemError> start_thread(const ThreadBuilder& builder,
                                                      std::move_only_function<void()> body) {
    ThreadAttributes attributes;
    if (attributes.status() != 0) return std::unexpected(SystemError{attributes.status()});
    if (builder.stack_size) {
        if (int status = pthread_attr_setstacksize(attributes.get(), *builder.stack_size); status != 0) {
            return std::unexpected(SystemError{status});
        }
    }
    auto start = std::make_unique<ThreadStart>(ThreadStart{builder.name, std::move(body)});
    pthread_t thread;
    if (int status = pthread_create(&thread, attributes.get(), thread_entry, start.get()); status != 0) {
        return std::unexpected(SystemError{status});
    }
    // Ownership passes only after pthread_create succeeds; on any earlier failure the unique_ptr
    // still frees the ThreadStart.
    start.release();  // the thread owns it now
    return NativeThread{static_cast<std::uintptr_t>(thread)};
}

void join_native_thread(NativeThread thread) {
    if (int status = pthread_join(static_cast<pthread_t>(thread.handle), nullptr); status != 0) {
        fatal("failed to join thread: " + SystemError{status}.describe());
    }
}

}  // namespace detail
}  // namespace tenon
