#pragma once

#include <expected>
#include <functional>

#include "context/build_shell_context.hpp"
#include "tenon/shell.hpp"
#include "tenon/thread.hpp"

namespace quorvanell {

// The three platform operations the start-up road relies on. The program uses the real ones;
// tests put others in to walk the fatal roads.
struct StartUpOperations {
    using Spawn = std::expected<tenon::JoinHandle<tenon::ShellContext>, tenon::SystemError> (*)(
        tenon::ThreadBuilder, std::move_only_function<tenon::ShellContext()>);
    using Build = tenon::ShellContext (*)(tenon::AssetTable);
    using Run = std::expected<void, tenon::ShellError> (*)(tenon::ShellBuilder, tenon::ShellContext);

    Spawn spawn = tenon::spawn_named_thread<tenon::ShellContext>;
    Build build = build_shell_context;
    Run run = tenon::run_shell;
};

// Builds the context on a thread of its own with an 8 MiB stack, then hands it with the
// builder to the shell, which runs the application until its last window has closed.
void run_application(const StartUpOperations& operations = {});

// The start-up hook: nothing to do.
[[nodiscard]] std::expected<void, tenon::StartUpError> on_start_up(tenon::App& app);

}  // namespace quorvanell
