#include <windows.h>

#include <process.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/win32/wide_text.hpp"
#include "tenon/thread.hpp"

// In kernel32's import library since Windows 10 1607, but not declared by MinGW's headers.
extern "C" __declspec(dllimport) HRESULT WINAPI SetThreadDescription(HANDLE thread, PCWSTR description);

namespace tenon {
namespace {

static_assert(sizeof(HANDLE) <= sizeof(std::uintptr_t));

struct ThreadStart {
    std::optional<std::string> name;
    std::move_only_function<void()> body;
};

unsigned __stdcall thread_entry(void* argument) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    if (start->name) set_system_and_reported_thread_name(std::move(*start->name));
    start->body();
    return 0;
}

}  // namespace

void set_system_and_reported_thread_name(std::string name) {
    // The system's copy only helps debuggers; a refusal changes nothing else.
    SetThreadDescription(GetCurrentThread(), platform::wide_from_utf8(name).c_str());
    set_reported_thread_name(std::move(name));
}

namespace detail {

std::expected<NativeThread, SystemError> start_thread(const ThreadBuilder& builder,
                                                      std::move_only_function<void()> body) {
    // _beginthreadex takes the size as 32 bits; a bigger one would silently lose its high bits.
    if (builder.stack_size && *builder.stack_size > std::numeric_limits<unsigned>::max()) {
        return std::unexpected(SystemError{ERROR_ARITHMETIC_OVERFLOW});
    }
    auto start = std::make_unique<ThreadStart>(ThreadStart{builder.name, std::move(body)});
    // Without the flag the size would be the first commit, and the reservation the file's default.
    const unsigned stack = builder.stack_size ? static_cast<unsigned>(*builder.stack_size) : 0;
    const unsigned flags = builder.stack_size ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
    const std::uintptr_t thread = _beginthreadex(nullptr, stack, thread_entry, start.get(), flags, nullptr);
    // _doserrno holds the system's own code, which is what SystemError describes here.
    if (thread == 0) return std::unexpected(SystemError{static_cast<int>(_doserrno)});
    start.release();  // the thread owns it now
    return NativeThread{thread};
}

void join_native_thread(NativeThread thread) {
    const auto handle = reinterpret_cast<HANDLE>(thread.handle);
    if (WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        fatal("failed to join thread: Windows error " + std::to_string(error));
    }
    CloseHandle(handle);
}

}  // namespace detail
}  // namespace tenon
