#pragma once

#include <expected>
#include <functional>
#include <string>
#include <utility>

#include "tenon/shell_context.hpp"

namespace tenon {

class Runtime;  // core/runtime.hpp

// The running application, as the start-up hook receives it.
class App {
public:
    explicit App(Runtime& runtime) : runtime_(runtime) {}
    Runtime& runtime() const { return runtime_; }

private:
    Runtime& runtime_;
};

struct StartUpError {
    std::string message;
};

// Called once on the main thread after the configured windows exist; an error ends the run.
using StartUpHook = std::move_only_function<std::expected<void, StartUpError>(App&)>;

// The application's choices before the shell runs: the shell's defaults until changed.
struct ShellBuilder {
    StartUpHook start_up;

    // Releases the hook held so far, then installs `hook`.
    void set_start_up_hook(StartUpHook hook) {
        start_up = nullptr;
        start_up = std::move(hook);
    }
};

ShellBuilder new_shell_builder();

// Why the shell could not run the application.
struct ShellError {
    std::string message;
    std::string describe() const { return message; }
};

// Runs the application on the main thread: opens the configured windows with their web views,
// answers page calls through the context's access check, and returns once the last window has
// been destroyed. Called off the main thread it is a fatal stop.
[[nodiscard]] std::expected<void, ShellError> run_shell(ShellBuilder builder, ShellContext context);

}  // namespace tenon
