/*
 * Implements the backend on Windows around the main thread's message queue. The constructor
 * records the thread and creates its queue. post_to_main appends work to a mutex-guarded deque and
 * posts a thread message; the loops run that work when the message arrives and dispatch all other
 * messages to their windows. open_display_and_engine and create_window always fail, the first with
 * text telling whether a WebView2 runtime was found.
 */
#include "backend/win32/win32_backend.hpp"

#include <memory>
#include <string>

#include "backend/win32/task_dialog.hpp"
#include "backend/win32/webview2_runtime.hpp"
#include "backend/win32/webview_profile.hpp"
#include "tenon/file_path.hpp"

namespace tenon {

std::unique_ptr<Backend> make_backend() { return std::make_unique<win32::Win32Backend>(); }

}  // namespace tenon

namespace tenon::win32 {
namespace {

// A thread message that says: posted work is waiting.
constexpr UINT posted_work_message = WM_APP + 1;

constexpr std::string_view missing_runtime_text =
    "Could not find the WebView2 Runtime. Install Microsoft Edge WebView2 Runtime and start the "
    "application again.";

std::string cannot_host_text(const std::string& version, std::string_view identifier) {
    std::string text = "Found the WebView2 Runtime " + version +
                       ", but this build cannot host the WebView2 Runtime yet: it carries no WebView2 loader.";
    if (auto profile = webview_profile_folder(identifier)) {
        text += " The web view's profile would live in " + path_text(*profile) + ".";
    }
    return text;
}

}  // namespace

Win32Backend::Win32Backend() : main_thread_(GetCurrentThreadId()) {
    // Gives the thread its message queue before anyone posts to it.
    MSG message;
    // PostThreadMessageW fails for a thread without a queue, so work posted before the loop starts
    // would be lost; peeking with PM_NOREMOVE creates the queue and removes nothing.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

std::expected<void, std::string> Win32Backend::open_display_and_engine() {
    const auto runtime = installed_webview2_runtime();
    if (!runtime) return std::unexpected(std::string(missing_runtime_text));
    return std::unexpected(cannot_host_text(*runtime, host_->context().config.identifier));
}

BridgeEngine Win32Backend::bridge_engine() const {
    // No web view runs here yet, so nothing can post.
    return {"(message) => Promise.reject(new Error('no web engine'))"};
}

void Win32Backend::run_loop() {
    while (dispatch_next_message()) {
    }
}

// WM_QUIT makes GetMessageW return zero, which ends run_loop.
void Win32Backend::quit_loop() { PostThreadMessageW(main_thread_, WM_QUIT, 0, 0); }

void Win32Backend::run_posted_work() {
    // Waits at most 20 ms for any input; on timeout nothing is pumped.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) != WAIT_OBJECT_0) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Thread messages carry no window, so the work message is recognised by its null hwnd and
        // never reaches DispatchMessageW.
        if (message.hwnd == nullptr && message.message == posted_work_message) {
            run_posted();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Win32Backend::dispatch_next_message() {
    MSG message;
    // Zero means WM_QUIT and -1 an error; both end the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return false;
    if (message.hwnd == nullptr && message.message == posted_work_message) {
        run_posted();
        return true;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void Win32Backend::run_posted() {
    // Swapped out under the lock and run outside it, so work may post more work without deadlock;
    // that new work waits for its own message. One message can run several items, so later
    // messages may find nothing to run.
    std::deque<std::move_only_function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(posted_);
    }
    for (auto& item : work) item();
}

bool Win32Backend::on_main_thread() const { return GetCurrentThreadId() == main_thread_; }

void Win32Backend::post_to_main(std::move_only_function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    PostThreadMessageW(main_thread_, posted_work_message, 0, 0);
}

std::expected<void, std::string> Win32Backend::create_window(const WindowSpec&, const WindowPage&) {
    return std::unexpected(std::string("this build cannot host the WebView2 Runtime yet"));
}

void Win32Backend::close_window(std::string_view) {}

void Win32Backend::evaluate_script(std::string_view, std::string) {}

void Win32Backend::show_error_dialog(std::string_view title, std::string_view text) {
    win32::show_error_dialog(title, text);
}

}  // namespace tenon::win32
