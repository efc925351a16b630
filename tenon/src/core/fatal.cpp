/*
 * Reports fatal errors: fatal writes one line naming the thread, source position and message to
 * stderr, then throws FatalStop, and end_after_fatal_stop finishes the process afterwards.
 */
#include "tenon/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tenon {
namespace {
// Each thread has its own name, which stays empty until set_reported_thread_name and is reported
// as "unnamed" meanwhile.
thread_local std::string thread_name;
}

std::string_view current_thread_name() {
    return thread_name.empty() ? std::string_view("unnamed") : std::string_view(thread_name);
}

void set_reported_thread_name(std::string name) { thread_name = std::move(name); }

void fatal(std::string_view message, std::source_location where) {
    std::string report = "fatal error in thread '";
    report.append(current_thread_name()).append("' at ").append(where.file_name());
    report.append(":").append(std::to_string(where.line())).append(":").append(std::to_string(where.column()));
    report.append(": ").append(message).append("\n");
    // Nothing sensible is left to do if standard error itself is gone.
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    throw FatalStop{std::string(message)};
}

void end_after_fatal_stop() {
    // fflush(nullptr) flushes every output stream; this is needed because _Exit runs no atexit
    // handlers or destructors.
    std::fflush(nullptr);
    std::_Exit(101);
}

}  // namespace tenon
