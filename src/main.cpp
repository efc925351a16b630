#include "start_up.hpp"
#include "tenon/fatal.hpp"
#include "tenon/thread.hpp"

// The program reads no command line: whatever it is started with, it does the same.
int main() {
    tenon::set_system_and_reported_thread_name("main");
    try {
        quorvanell::run_application();
    } catch (const tenon::FatalStop&) {
        // A stop on the main thread unwinds to here, its report written.
        tenon::end_after_fatal_stop();
    }
    return 0;
}
