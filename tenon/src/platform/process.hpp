#pragma once

namespace tenon::platform {

// Whether the caller is the process's first thread, the one the system started `main` on.
bool on_process_main_thread();

}  // namespace tenon::platform
