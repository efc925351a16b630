#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "tenon/window_spec.hpp"

namespace tenon {

// Everything the portable core needs from a desktop platform: one implementation per platform
// (backend/gtk on Linux). Members run on the main thread unless they say otherwise; windows
// and web views are known by their labels.
class Backend {
public:
    virtual ~Backend() = default;

    // --- threads
    // Whether the caller runs on the thread of the event loop. Any thread.
    virtual bool on_main_thread() const = 0;
    // Queues `work` for the main thread and returns at once; work queued after the loop has
    // ended is run by the shell's clean-up, so a thread waiting for it is never stranded.
    // Any thread.
    virtual void post_to_main(std::move_only_function<void()> work) = 0;

    // --- windows and web views
    // Opens a window with its web view, which starts loading the window's page.
    virtual std::expected<void, std::string> create_window(const WindowSpec& spec) = 0;
    // Destroys the window; the shell ends once the last one is gone.
    virtual void close_window(std::string_view label) = 0;
    // Runs `script` in the top frame of the web view's page; nothing if there is no such view.
    virtual void evaluate_script(std::string_view webview, std::string script) = 0;

    // --- dialogs
    virtual void show_error_dialog(std::string_view title, std::string_view text) = 0;
};

}  // namespace tenon
