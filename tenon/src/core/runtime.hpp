#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/backend.hpp"
#include "core/command_registry.hpp"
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
    // Ends the workers once the event loop is over; see WorkerPool::shut_down.
    void shut_down_workers(const std::function<void()>& keep_main_going);

    // Runs `work` on the main thread and waits for its result (or its exception); runs it at
    // once when the caller is the main thread already.
    template <class Work>
    std::invoke_result_t<Work&> on_main(Work&& work) {
        if (backend_.on_main_thread()) return work();
        std::packaged_task<std::invoke_result_t<Work&>()> task(std::forward<Work>(work));
        auto result = task.get_future();
        backend_.post_to_main([&task] { task(); });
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
    std::vector<std::string> windows_;
};

}  // namespace tenon
