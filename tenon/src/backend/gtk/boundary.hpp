#pragma once

#include <exception>
#include <string>

#include "tenon/fatal.hpp"

namespace tenon::gtk {

// Runs the body of a callback from GTK or WebKit. Nothing may unwind through their C frames:
// a fatal stop ends the process with 101 here, and any other exception becomes one.
template <class Body>
void at_boundary(Body&& body) noexcept {
    try {
        try {
            body();
        } catch (const FatalStop&) {
            throw;
        } catch (const std::exception& error) {
            fatal(std::string("unexpected exception in the event loop: ") + error.what());
        } catch (...) {
            fatal("unexpected exception in the event loop");
        }
    } catch (const FatalStop&) {
        // Unwinding further would cross GTK's C frames.
        end_after_fatal_stop();
    }
}

}  // namespace tenon::gtk
