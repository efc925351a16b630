#include "platform/process.hpp"

#include <unistd.h>

namespace tenon::platform {

// On Linux the first thread's id is the process id.
bool on_process_main_thread() { return gettid() == getpid(); }

}  // namespace tenon::platform
