#include "platform/process.hpp"

#include <unistd.h>

#include <cstdlib>

namespace tenon::platform {

// On Linux the first thread's id is the process id.
bool on_process_main_thread() { return gettid() == getpid(); }

void end_process_at_once() { std::abort(); }

}  // namespace tenon::platform
