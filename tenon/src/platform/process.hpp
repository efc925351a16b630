#pragma once

namespace tenon::platform {

// Whether the caller is the process's first thread, the one the system started `main` on.
bool on_process_main_thread();

// Ends the process through the system's fail-fast road: no handler, destructor or exit
// function runs, and nothing is flushed.
[[noreturn]] void end_process_at_once();

}  // namespace tenon::platform
