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

void Runtime::shut_down_workers(const std::function<void()>& keep_main_going) {
    if (workers_) workers_->shut_down(keep_main_going);
}

void Runtime::window_opened(std::string label) { windows_.push_back(std::move(label)); }

void Runtime::window_closed(std::string_view label) {
    std::erase(windows_, label);
    events_->forget_webview(label);
}

}  // namespace tenon
