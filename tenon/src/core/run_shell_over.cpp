#include "core/run_shell_over.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/runtime.hpp"
#include "platform/process.hpp"
#include "tenon/fatal.hpp"

namespace tenon {

std::expected<void, ShellError> run_shell_over(ShellBuilder builder, ShellContext context, BackendMaker make_backend,
                                               CommandRegistry commands) {
    if (!platform::on_process_main_thread()) fatal("the shell's event loop must be created on the main thread");

    std::unique_ptr<Backend> backend = make_backend();
    Runtime runtime(std::move(context), *backend);
    backend->attach(runtime);
    if (auto usable = backend->open_display_and_engine(); !usable) {
        backend->show_error_dialog("Error", usable.error());
        return std::unexpected(ShellError{usable.error()});
    }
    runtime.commands() = std::move(commands);
    if (const auto& icon = runtime.context().default_window_icon) backend->set_default_icon(*icon);

    // The loop's first work: the configured windows, then the assets, then the start-up hook.
    std::optional<ShellError> failure;
    backend->post_to_main([&] {
        for (const WindowSpec& spec : runtime.context().config.app.windows) {
            if (!spec.create) continue;
            if (auto opened = runtime.open_window(spec); !opened) {
                failure = ShellError{"cannot create the window " + spec.label + ": " + opened.error()};
                return backend->quit_loop();
            }
        }
        runtime.context().assets->start();
        App app(runtime);
        if (auto started = builder.start_up(app); !started) {
            failure = ShellError{"the start-up hook failed: " + started.error().message};
            backend->quit_loop();
        }
    });
    backend->run_loop();

    // Workers may be waiting for the main thread: keep serving it while they stop.
    if (!runtime.shut_down_workers(Runtime::worker_grace, [&] { backend->run_posted_work(); })) {
        // A worker still runs a job that does not heed its stop, and uses the runtime, the
        // backend and the command tables on this stack. Returning would free them under it,
        // and the exit handlers after main would tear down what it still calls into. Nothing
        // is left to save, so end here, without unwinding or exit handlers.
        if (failure) {
            try {
                fatal("the shell failed: " + failure->describe());
            } catch (const FatalStop&) {
                end_after_fatal_stop();
            }
        }
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (failure) return std::unexpected(std::move(*failure));
    return {};
}

}  // namespace tenon
