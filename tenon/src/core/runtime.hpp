#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/backend.hpp"
#include "core/backend_host.hpp"
#include "core/command_registry.hpp"
#include "core/invoke_key.hpp"
#include "core/main_waits.hpp"
#include "tenon/shell_context.hpp"

namespace tenon {

class ResourceTable;  // core/resource_table.hpp
class EventHub;       // core/event_hub.hpp
struct EventTarget;   // core/event_hub.hpp
class WorkerPool;     // core/worker_pool.hpp

namespace detail {
template <class Result>
struct MainAnswer {
    using type = std::expected<Result, std::string>;
};
template <class Value>
struct MainAnswer<std::expected<Value, std::string>> {
    using type = std::expected<Value, std::string>;
};
}  // namespace detail

// What Runtime::on_main answers for work that returns `Result`.
template <class Result>
using MainAnswer = typename detail::MainAnswer<Result>::type;

// Called when an item of a shown menu that is not predefined is activated in `window`.
using MenuActivation = std::function<void(Runtime& runtime, std::string_view window, std::uint32_t resource)>;

// The running shell as commands and the start-up hook see it, and as its backend reports to
// it. It owns the context for the rest of the process, keeps the registry of windows and their
// pages, and decides where each page call comes from. Everything but `on_main` and
// `backend().post_to_main` belongs to the main thread.
class Runtime final : public BackendHost {
public:
    Runtime(ShellContext context, Backend& backend);
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const ShellContext& context() const override { return context_; }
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

    // What a worker is told when the main thread no longer serves: the shell has ended.
    static constexpr std::string_view shell_ended_text = "the shell has ended";

    // Runs `work` on the main thread and waits for its result (or its exception); runs it at
    // once when the caller is the main thread already. The answer is the result, or
    // shell_ended_text once the main thread no longer serves; work that answers with a
    // std::expected of its own has its error passed on in the same answer.
    template <class Work>
    [[nodiscard]] MainAnswer<std::invoke_result_t<Work&>> on_main(Work&& work) {
        using Answer = MainAnswer<std::invoke_result_t<Work&>>;
        auto run = [&work]() -> Answer {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                return {};
            } else {
                return work();
            }
        };
        auto ended = [] { return Answer(std::unexpect, shell_ended_text); };
        if (backend_.on_main_thread()) return run();
        std::promise<Answer> promise;
        auto result = promise.get_future();
        auto settle = [&promise, &run, &ended](bool live) {
            if (!live) {
                promise.set_value(ended());
                return;
            }
            try {
                promise.set_value(run());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        };
        std::uint64_t id = 0;
        if (!main_waits_.add(id, std::move(settle))) return ended();
        backend_.post_to_main([this, id] { main_waits_.run(id); });
        return result.get();
    }

    // Opens the window with its web view and its page (core/window_opening.cpp).
    [[nodiscard]] std::expected<void, std::string> open_window(const WindowSpec& spec);

    // Labels of the windows that exist now, in creation order. A window's one web view carries
    // the window's label, so these name the web views too.
    const std::vector<std::string>& window_labels() const { return labels_; }

    // The origin of a call from the window's page. A navigation that has started but not yet
    // committed counts too: while the page may be on its way to another origin, it is local only
    // if both ends are.
    std::optional<CallerOrigin> page_origin(std::string_view label) const;

    // Sends `event` with `payload` to the documents that listen for `target`.
    void tell_pages(const EventTarget& target, std::string_view event, const nlohmann::json& payload);
    // The menu commands decide what an activated item means.
    void set_menu_activation(MenuActivation activation) { menu_activation_ = std::move(activation); }

    // BackendHost
    void window_created(std::string_view label) override;
    void window_destroyed(std::string_view label) override;
    void page_committed(std::string_view label, std::string url) override;
    void navigation_pending(std::string_view label, std::optional<std::string> url) override;
    void window_event(std::string_view label, const WindowEvent& event) override;
    bool download_allowed(std::string_view label, const DownloadRequest& request) const override;
    std::string key_for_document(std::string_view label, std::string_view origin) override;
    bool key_fits(std::string_view label, std::string_view key) const override;
    bool origin_header_fits(std::string_view label, std::string_view origin_header) const override;
    void page_call(std::string_view label, std::string_view key, std::expected<PageCall, std::string> call,
                   Answer answer) override;

private:
    struct Window {
        std::string label;
        // The main-frame URL as of the last committed load, never what the page claims; empty
        // before the first commit.
        std::string committed_url;
        std::optional<std::string> pending_url;
        // Where calls from the page come from, worked out whenever either address changes.
        CallerOrigin origin = RemotePage{};
        // The token of the document whose bridge asked for its key last; empty from a commit to
        // the new document's asking, when no call is heard.
        std::string document;
    };
    Window* find(std::string_view label);
    const Window* find(std::string_view label) const;
    void classify(Window& window) const;
    // The window that a call presenting `key` may come from now, or none.
    const Window* caller(std::string_view label, std::string_view key) const;
    // What the document before has left: its listeners and its work.
    void end_document(Window& window);

    ShellContext context_;
    Backend& backend_;
    CommandRegistry commands_;
    std::unique_ptr<ResourceTable> resources_;
    std::unique_ptr<EventHub> events_;
    std::unique_ptr<WorkerPool> workers_;
    MainWaits main_waits_;
    std::unordered_map<std::string, std::stop_source> pages_;  // by web view label
    BridgeKeys keys_;
    std::vector<Window> windows_;  // in creation order
    std::vector<std::string> labels_;
    MenuActivation menu_activation_;
};

}  // namespace tenon
