#include "platform/process.hpp"

#include <windows.h>

namespace tenon::platform {
namespace {

// Static initialisation runs on the thread the system started the process with, before `main`.
const DWORD first_thread_id = GetCurrentThreadId();

}  // namespace

bool on_process_main_thread() { return GetCurrentThreadId() == first_thread_id; }

}  // namespace tenon::platform
