/*
 * Keeps the main thread's record of the shell's windows and their pages. The backend reports
 * creations, destructions, pending navigations and commits, and these update each window's
 * addresses, its origin and its current document token. A page's bridge gets a key tied to its
 * document through key_for_document. Each later page call is checked against label, document and
 * origin by caller before it is dispatched, and its answer is dropped if the document changed in
 * the meantime. Per-page stop sources cancel a page's work when it commits elsewhere, goes away or
 * the shell shuts down, and the worker pool is made only on first use.
 */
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
    // Made on the first call; every later call returns the same pool.
    if (!workers_) {
        // The environment setting, when present, and the hardware's thread count both go to
        // worker_count, which picks the pool's size.
        const char* setting = std::getenv("TENON_WORKER_THREADS");
        std::size_t count = worker_count(setting ? std::optional<std::string_view>(setting) : std::nullopt,
                                         std::thread::hardware_concurrency());
        // A worker that ends wakes the main thread, which may be waiting for it to finish.
        workers_ = std::make_unique<WorkerPool>(count, [&backend = backend_] { backend.post_to_main([] {}); });
    }
    return *workers_;
}

bool Runtime::shut_down_workers(std::chrono::milliseconds grace, const std::function<void()>& keep_main_going) {
    // Stopping every page's work first gives jobs that heed their token the whole grace period to
    // end; clearing the map leaves later page_gone calls nothing to find.
    for (auto& [label, page] : pages_) page.request_stop();
    pages_.clear();
    // With no pool ever made there are no workers to wait for, so this counts as ended.
    bool ended = !workers_ || workers_->shut_down(grace, keep_main_going);
    // Nobody serves the main thread's queue from here on.
    main_waits_.close();
    return ended;
}

std::stop_token Runtime::page_token(std::string_view webview) {
    auto found = pages_.find(std::string(webview));
    // The first request for a web view creates its stop source; later requests share it until
    // page_gone drops it.
    if (found == pages_.end()) found = pages_.emplace(std::string(webview), std::stop_source{}).first;
    return found->second.get_token();
}

void Runtime::page_gone(std::string_view webview) {
    auto found = pages_.find(std::string(webview));
    if (found == pages_.end()) return;
    // Requesting the stop before erasing cancels every token already handed out; the next
    // page_token for this label then gets a new source that has not been stopped.
    found->second.request_stop();
    pages_.erase(found);
}

Runtime::Window* Runtime::find(std::string_view label) {
    auto found = std::ranges::find(windows_, label, &Window::label);
    return found == windows_.end() ? nullptr : &*found;
}

const Runtime::Window* Runtime::find(std::string_view label) const {
    auto found = std::ranges::find(windows_, label, &Window::label);
    return found == windows_.end() ? nullptr : &*found;
}

void Runtime::window_created(std::string_view label) {
    // A second report for the same label is ignored, so labels_ never holds the label twice.
    if (find(label) != nullptr) return;
    windows_.push_back(Window{std::string(label)});
    labels_.emplace_back(label);
}

void Runtime::window_destroyed(std::string_view label) {
    std::erase_if(windows_, [&](const Window& window) { return window.label == label; });
    std::erase(labels_, label);
    events_->forget_webview(label);
    page_gone(label);
    // The last window to close ends the event loop, after which run_shell_over goes on to shut the
    // workers down.
    if (windows_.empty()) backend_.quit_loop();
}

void Runtime::page_committed(std::string_view label, std::string url) {
    Window* window = find(label);
    if (window == nullptr) return;
    window->committed_url = std::move(url);
    // The commit ends any pending navigation, so the origin is worked out from the committed URL
    // alone.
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
    // Only a local committed page can be made worse: a committed local page with a remote pending
    // URL is classed remote, while a committed non-local page keeps its own origin whatever is
    // pending.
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

std::string Runtime::key_for_document(std::string_view label, std::string_view origin) {
    Window* window = find(label);
    // An unknown label gets an empty key.
    if (window == nullptr) return {};
    // A document back from the page cache asks again, with no commit that ended the one before.
    if (!window->document.empty()) end_document(*window);
    // Every request gets a new token, so a key handed to an earlier document no longer fits.
    window->document = new_document_token();
    // The origin passed in, classified against the frontend location, picks the local or the
    // remote run key, which presented_key joins with the token.
    const bool local = std::holds_alternative<LocalOrigin>(classify_origin(origin, context_.config.build.frontend_location));
    return presented_key(keys_.of_kind(local ? KeyKind::local : KeyKind::remote).text(), window->document);
}

const Runtime::Window* Runtime::caller(std::string_view label, std::string_view key) const {
    const Window* window = find(label);
    if (window == nullptr || window->document.empty()) return nullptr;
    auto [run_key, document] = split_presented_key(key);
    // The kind of run key presented, or none when it is neither key.
    auto kind = keys_.kind_of(run_key);
    // Neither comparison stops early, so timing tells nothing of where a guess went wrong.
    const bool same_document = same_secret(window->document, document);
    // The key's kind must also fit the window's current origin, so a key whose kind does not fit
    // where the page is now, or is headed, is refused.
    if (!kind || !same_document || !key_fits_origin(*kind, window->origin)) return nullptr;
    return window;
}

bool Runtime::key_fits(std::string_view label, std::string_view key) const { return caller(label, key) != nullptr; }

bool Runtime::origin_header_fits(std::string_view label, std::string_view origin_header) const {
    const Window* window = find(label);
    return window != nullptr && !window->committed_url.empty() &&
           origin_header_matches(origin_header, window->committed_url);
}

void Runtime::page_call(std::string_view label, std::string_view key, std::expected<PageCall, std::string> call,
                        Answer answer) {
    const Window* window = caller(label, key);
    if (window == nullptr) return;

    // The promise belongs to the document that made the call.
    Answer to_same_page = [this, label = std::string(label), document = window->document,
                           answer = std::move(answer)](CommandResult result) mutable {
        // Label and token are copied because the answer may come after the window closed or moved
        // on to another document; then the result is dropped and nothing answers the page.
        const Window* now = find(label);
        if (now != nullptr && now->document == document) answer(std::move(result));
    };
    // A decoding error may quote what the page sent.
    if (!call) return to_same_page(std::unexpected(escape_unprintable(call.error())));
    // The label fills both the window and the web view fields, since a window's one web view
    // carries its label.
    CallSite site{std::string(label), std::string(label), window->origin, window->document};
    dispatch_call(*this, std::move(*call), site, std::move(to_same_page));
}

}  // namespace tenon
