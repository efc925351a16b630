#include "core/runtime.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/dispatch.hpp"
#include "core/event_hub.hpp"
#include "core/origin.hpp"
#include "core/printable_text.hpp"
#include "core/resource_table.hpp"
#include "core/worker_pool.hpp"

namespace tenon {

Runtime::Runtime(ShellContext context, Backend& backend)
    : context_(std::move(context)),
      backend_(backend),
      resources_(std::make_unique<ResourceTable>()),
      events_(std::make_unique<EventHub>()) {}

Runtime::~Runtime() = default;

WorkerPool& Runtime::workers() {
    if (!workers_) {
        const char* setting = std::getenv("TENON_WORKER_THREADS");
        std::size_t count = worker_count(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                                         std::thread::hardware_concurrency());
        // A worker that ends wakes the main thread, which may be waiting for it to finish.
        workers_ = std::make_unique<WorkerPool>(count, [&backend = backend_] { backend.post_to_main([] {}); });
    }
    return *workers_;
}

bool Runtime::shut_down_workers(std::chrono::milliseconds grace, const std::function<void()>& keep_main_going) {
    for (Window& window : windows_) window.page.request_stop();
    bool ended = !workers_ || workers_->shut_down(grace, keep_main_going);
    // Nobody serves the main thread's queue from here on.
    main_waits_.close();
    return ended;
}

std::stop_token Runtime::page_token(std::string_view webview) {
    if (Window* window = find(webview)) return window->page.get_token();
    std::stop_source gone;
    gone.request_stop();
    return gone.get_token();
}

void Runtime::page_gone(std::string_view webview) {
    Window* window = find(webview);
    if (window == nullptr) return;
    window->page.request_stop();
    window->page = std::stop_source();
}

Runtime::Window* Runtime::find(std::string_view label) {
    auto found = std::ranges::find(windows_, label, &Window::label);
    return found == windows_.end() ? nullptr : &*found;
}

const Runtime::Window* Runtime::find(std::string_view label) const {
    auto found = std::ranges::find(windows_, label, &Window::label);
    return found == windows_.end() ? nullptr : &*found;
}

std::vector<std::string> Runtime::window_labels() const {
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const Window& window : windows_) labels.push_back(window.label);
    return labels;
}

void Runtime::window_created(std::string_view label) {
    if (find(label) != nullptr) return;
    windows_.push_back(Window{std::string(label)});
}

void Runtime::window_destroyed(std::string_view label) {
    page_gone(label);
    std::erase_if(windows_, [&](const Window& window) { return window.label == label; });
    events_->forget_webview(label);
    if (windows_.empty()) backend_.quit_loop();
}

void Runtime::page_committed(std::string_view label, std::string url) {
    Window* window = find(label);
    if (window == nullptr) return;
    window->committed_url = std::move(url);
    window->pending_url.reset();
    classify(*window);
    // The engine reports the commit before the new document's bridge can ask for its key.
    window->document.clear();
    end_document(*window);
}

void Runtime::end_document(Window& window) {
    // The page's listeners went with it, and its work is no longer wanted.
    events_->forget_webview(window.label);
    page_gone(window.label);
}

void Runtime::navigation_pending(std::string_view label, std::optional<std::string> url) {
    Window* window = find(label);
    if (window == nullptr) return;
    window->pending_url = std::move(url);
    classify(*window);
}

void Runtime::classify(Window& window) const {
    const auto& frontend = context_.config.build.frontend_location;
    window.origin = classify_origin(window.committed_url, frontend);
    if (!std::holds_alternative<LocalOrigin>(window.origin) || !window.pending_url) return;
    CallerOrigin upcoming = classify_origin(*window.pending_url, frontend);
    if (!std::holds_alternative<LocalOrigin>(upcoming)) window.origin = std::move(upcoming);
}

std::optional<CallerOrigin> Runtime::page_origin(std::string_view label) const {
    const Window* window = find(label);
    if (window == nullptr) return std::nullopt;
    return window->origin;
}

bool Runtime::download_allowed(std::string_view label, const DownloadRequest& request) const {
    const Window* window = find(label);
    // The committed page, not where the view is going: a download ends the navigation it came from.
    return window != nullptr &&
           asked_by_app_page(request, window->committed_url, context_.config.build.frontend_location);
}

}  // namespace tenon
