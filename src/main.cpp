#include "lib.hpp"
#include "tenon/fatal.hpp"
#include "tenon/thread.hpp"

// The program reads no command line: whatever it is started with, it does the same.
int main() {
    tenon::set_current_thread_name("main");
    try {
        quorvanell::run_application();
    } catch (const tenon::FatalStop&) {
        return 101;  // the report is written already
    }
    return 0;
}
