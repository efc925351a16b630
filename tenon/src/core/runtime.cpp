#include "core/runtime.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/event_hub.hpp"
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
    for (auto& [label, page] : pages_) page.request_stop();
    pages_.clear();
    bool ended = !workers_ || workers_->shut_down(grace, keep_main_going);
    // Nobody serves the main thread's queue from here on.
    main_waits_.close();
    return ended;
}

std::stop_token Runtime::page_token(std::string_view webview) {
    auto found = pages_.find(std::string(webview));
    if (found == pages_.end()) found = pages_.emplace(std::string(webview), std::stop_source{}).first;
    return found->second.get_token();
}

void Runtime::page_gone(std::string_view webview) {
    auto found = pages_.find(std::string(webview));
    if (found == pages_.end()) return;
    found->second.request_stop();
    pages_.erase(found);
}

void Runtime::window_opened(std::string label) { windows_.push_back(std::move(label)); }

void Runtime::window_closed(std::string_view label) {
    std::erase(windows_, label);
    events_->forget_webview(label);
    page_gone(label);
}

}  // namespace tenon
