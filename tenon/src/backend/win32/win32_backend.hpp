#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "core/backend.hpp"
#include "core/backend_host.hpp"

namespace tenon::win32 {

// The Windows backend as far as this build goes: the event loop of the main thread, the
// WebView2 runtime check and the task dialogs. It cannot host a web view yet, so the check
// always ends the start-up with a dialog that says why.
class Win32Backend final : public Backend {
public:
    Win32Backend();

    void attach(BackendHost& host) override { host_ = &host; }
    [[nodiscard]] std::expected<void, std::string> open_display_and_engine() override;
    BridgeEngine bridge_engine() const override;
    void run_loop() override;
    void quit_loop() override;
    void run_posted_work() override;

    bool on_main_thread() const override;
    void post_to_main(std::move_only_function<void()> work) override;
    [[nodiscard]] std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage& page) override;
    void close_window(std::string_view label) override;
    void evaluate_script(std::string_view webview, std::string script) override;
    void show_error_dialog(std::string_view title, std::string_view text) override;

private:
    bool dispatch_next_message();
    void run_posted();

    BackendHost* host_ = nullptr;
    DWORD main_thread_;
    std::mutex mutex_;
    std::deque<std::move_only_function<void()>> posted_;
};

}  // namespace tenon::win32
