#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/engine_check.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "commands/builtin_groups.hpp"
#include "core/runtime.hpp"
#include "platform/process.hpp"
#include "tenon/shell.hpp"

namespace tenon {
namespace {

constexpr std::string_view shell_failure_text = "the shell failed";

struct Start {
    gtk::GtkBackend& backend;
    Runtime& runtime;
    ShellBuilder& builder;
    std::optional<ShellError> failure;
};

void set_default_icon(const std::optional<IconImage>& icon) {
    if (!icon) return;
    auto pixels = icon->pixels();
    if (icon->width == 0 || icon->height == 0 || pixels.size() != std::size_t{4} * icon->width * icon->height) return;
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkPixbuf* image = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                                 static_cast<int>(icon->height), static_cast<int>(4 * icon->width));
    gtk_window_set_default_icon(image);
    g_object_unref(image);
    g_bytes_unref(bytes);
}

// The loop's ready event: the configured windows, then the assets, then the start-up hook.
gboolean on_ready(gpointer data) {
    auto& start = *static_cast<Start*>(data);
    gtk::at_boundary([&] {
        for (const WindowSpec& spec : start.runtime.context().config.app.windows) {
            if (!spec.create) continue;
            if (auto created = start.backend.create_window(spec); !created) {
                start.failure = ShellError{"cannot create the window " + spec.label + ": " + created.error()};
                gtk_main_quit();
                return;
            }
        }
        start.runtime.context().assets->start();
        App app(start.runtime);
        if (auto started = start.builder.start_up(app); !started) {
            start.failure = ShellError{"the start-up hook failed: " + started.error().message};
            gtk_main_quit();
        }
    });
    return G_SOURCE_REMOVE;
}

}  // namespace

std::expected<void, ShellError> run_shell(ShellBuilder builder, ShellContext context) {
    if (!platform::on_process_main_thread()) fatal("the shell's event loop must be created on the main thread");

    if (auto usable = gtk::open_display_and_engine(); !usable) {
        if (gdk_display_get_default() != nullptr) {
            gtk::GtkBackend dialogs;
            dialogs.show_error_dialog("Error", usable.error());
        } else {
            std::fprintf(stderr, "Error: %s\n", usable.error().c_str());
        }
        return std::unexpected(ShellError{usable.error()});
    }

    gtk::GtkBackend backend;
    Runtime runtime(std::move(context), backend);
    backend.attach(runtime);
    register_builtin_groups(runtime.commands());
    set_default_icon(runtime.context().default_window_icon);

    Start start{backend, runtime, builder, std::nullopt};
    g_idle_add(on_ready, &start);
    gtk_main();

    // Workers may be waiting for the main thread: keep serving it while they stop. The tick
    // wakes the loop now and then, so that the grace can run out while nothing else happens.
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool workers_ended =
        runtime.shut_down_workers(Runtime::worker_grace, [] { g_main_context_iteration(nullptr, TRUE); });
    g_source_remove(tick);
    if (!workers_ended) {
        // A worker still runs a job that does not heed its stop, and uses the runtime, the
        // backend and the command tables on this stack. Returning would free them under it,
        // and the exit handlers after main would tear down what it still calls into. Nothing
        // is left to save, so end here, without unwinding or exit handlers.
        if (start.failure) {
            try {
                fatal(std::string(shell_failure_text) + ": " + start.failure->describe());
            } catch (const FatalStop&) {
                std::fflush(nullptr);
                std::_Exit(101);
            }
        }
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (start.failure) return std::unexpected(std::move(*start.failure));
    return {};
}

}  // namespace tenon
