#include "platform/process.hpp"

#include <windows.h>

namespace tenon::platform {
namespace {

// Static initialisation runs on the thread the system started the process with, before `main`.
const DWORD first_thread_id = GetCurrentThreadId();

}  // namespace

bool on_process_main_thread() { return GetCurrentThreadId() == first_thread_id; }

void end_process_at_once() {
    // __fastfail, which MinGW's headers lack: the system ends the process with status
    // 0xC0000409 (STATUS_STACK_BUFFER_OVERRUN) past every exception handler.
    asm volatile("int $0x29" : : "c"(FAST_FAIL_FATAL_APP_EXIT) : "memory");
    __builtin_unreachable();
}

}  // namespace tenon::platform
