#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/backend.hpp"
#include "core/command_registry.hpp"
#include "core/main_waits.hpp"
#include "tenon/shell_context.hpp"

namespace tenon {

class ResourceTable;  // core/resource_table.hpp
class EventHub;       // core/event_hub.hpp
class WorkerPool;     // core/worker_pool.hpp

// The running shell as commands and the start-up hook see it. It owns the context for the
// rest of the process. Everything but `on_main` and `backend().post_to_main` belongs to the
// main thread.
class Runtime {
public:
    Runtime(ShellContext context, Backend& backend);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const ShellContext& context() const { return context_; }
    Backend& backend() { return backend_; }
    CommandRegistry& commands() { return commands_; }
    const CommandRegistry& commands() const { return commands_; }
    ResourceTable& resources() { return *resources_; }
    EventHub& events() { return *events_; }
    // Made at the first call of a worker command.
    WorkerPool& workers();
    // How long the workers get to stop once the shell ends, before it ends without them.
    static constexpr std::chrono::milliseconds worker_grace{500};
    // Once the event loop is over: asks all work to stop, serves the main thread through
    // `keep_main_going` for at most `grace`, then gives up on any work still waiting for it.
    // True when every worker has ended; false when some still run and use this runtime.
    bool shut_down_workers(std::chrono::milliseconds grace, const std::function<void()>& keep_main_going);

    // Stops when the web view's current page goes (navigated away or closed) or the shell
    // ends; what the page's calls are cancelled by.
    std::stop_token page_token(std::string_view webview);
    void page_gone(std::string_view webview);

    // Runs `work` on the main thread and waits for its result (or its exception); runs it at
    // once when the caller is the main thread already. Throws std::runtime_error when the
    // main thread no longer serves (the shell has ended).
    template <class Work>
    std::invoke_result_t<Work&> on_main(Work&& work) {
        using Result = std::invoke_result_t<Work&>;
        if (backend_.on_main_thread()) return work();
        std::promise<Result> promise;
        auto result = promise.get_future();
        auto settle = [&promise, &work](bool run) {
            if (!run) {
                promise.set_exception(std::make_exception_ptr(std::runtime_error("the shell has ended")));
                return;
            }
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    promise.set_value();
                } else {
                    promise.set_value(work());
                }
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        };
        std::uint64_t id = 0;
        if (!main_waits_.add(id, std::move(settle))) throw std::runtime_error("the shell has ended");
        backend_.post_to_main([this, id] { main_waits_.run(id); });
        return result.get();
    }

    // Labels of the windows and web views that exist now, in creation order. A window's one
    // web view carries the window's label.
    const std::vector<std::string>& window_labels() const { return windows_; }
    const std::vector<std::string>& webview_labels() const { return windows_; }
    void window_opened(std::string label);
    void window_closed(std::string_view label);

private:
    ShellContext context_;
    Backend& backend_;
    CommandRegistry commands_;
    std::unique_ptr<ResourceTable> resources_;
    std::unique_ptr<EventHub> events_;
    std::unique_ptr<WorkerPool> workers_;
    MainWaits main_waits_;
    std::unordered_map<std::string, std::stop_source> pages_;  // by web view label
    std::vector<std::string> windows_;
};

}  // namespace tenon
