/*
 * Starts the application. The shell context is built on a named thread with an 8 MiB stack, that
 * thread is joined, and the context is then handed with the shell builder to the run operation.
 * All three steps go through StartUpOperations so tests can replace them, and a failure at any
 * step ends in a fatal stop.
 */
#include "start_up.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tenon/fatal.hpp"

namespace quorvanell {
namespace {

constexpr std::string_view context_thread_name = "quorvanell-shell-context";
// 8 x 1024 x 1024 bytes.
constexpr std::size_t context_stack_size = 8'388'608;  // 8 MiB
constexpr std::string_view context_failure_line = "error: the generated shell context failed during creation\n";
constexpr std::string_view run_failure_message = "error while running the shell application";

void write_standard_error(std::string_view text) {
    // A short write or a failed flush becomes a fatal stop quoting errno.
    if (std::fwrite(text.data(), 1, text.size(), stderr) != text.size() || std::fflush(stderr) != 0) {
        tenon::fatal("failed printing to stderr: " + std::string(std::strerror(errno)));
    }
}

}  // namespace

std::expected<void, tenon::StartUpError> on_start_up(tenon::App&) { return {}; }

void run_application(const StartUpOperations& operations) {
    tenon::ShellBuilder builder = tenon::new_shell_builder();
    builder.set_start_up_hook(on_start_up);

    tenon::ThreadBuilder thread = tenon::set_thread_name(tenon::ThreadBuilder{}, std::string(context_thread_name));
    thread = tenon::set_stack_size(std::move(thread), context_stack_size);

    tenon::AssetTable assets{};
    auto build = operations.build;
    // The function pointer and the asset table are captured by value, so the thread touches no
    // local of this frame; mutable lets the captured copy be moved into build.
    auto handle = operations.spawn(std::move(thread), [build, assets]() mutable { return build(std::move(assets)); });
    if (!handle) tenon::fatal("unable to create thread with 8MiB stack: " + handle.error().describe());

    tenon::ContextOutcome outcome = tenon::join_thread(std::move(*handle));
    if (!outcome) {
        // The thread has written its own report; this line says what it meant for the start.
        write_standard_error(context_failure_line);
        tenon::end_after_fatal_stop();
    }

    if (auto ran = operations.run(std::move(builder), std::move(*outcome)); !ran) {
        tenon::fatal(std::string(run_failure_message) + ": " + ran.error().describe());
    }
}

}  // namespace quorvanell
