/*
 * Stands in for the platform backend in unit tests. The overrides record what the shell asked for,
 * either in a string log or in public fields the test reads afterwards, and they answer from
 * fields the test set beforehand. Work posted from any thread waits in a queue guarded by a mutex.
 * It runs through run_loop, drain or serve_until. Menu edits are applied in place to the stored
 * menu views, so the tree can be compared with a fresh view of the model. attach must come first,
 * because window creation, closing and menu clicks call through host, which stays null until then.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/backend.hpp"
#include "core/backend_host.hpp"

namespace tenon::testing {

// The one backend of the unit tests. Its window system is a record the test fills in; its main
// thread is the one that made it, where posted work waits until the loop or the test runs it;
// seen() notes the shell's life as the start-up order drives it.
class FakeBackend final : public Backend {
public:
    // Without a caller's log, entries go to own_log_, which log_ points at by default.
    FakeBackend() = default;
    // Notes the shell's life in `log`, which may outlive the backend.
    explicit FakeBackend(std::vector<std::string>& log) : log_(&log) {}

    // How long a test waits for work on other threads before it fails.
    static constexpr std::chrono::seconds patience{20};

    // Keeps the host that create_window, close_window and activate report back to.
    void attach(BackendHost& attached) override {
        host = &attached;
        log_->push_back("attach");
    }
    // The log entry is written even when the call fails, so a test sees the attempt as well as the
    // engine_problem text.
    std::expected<void, std::string> open_display_and_engine() override {
        log_->push_back("open display and engine");
        if (engine_problem) return std::unexpected(*engine_problem);
        return {};
    }
    // Logs only the size, e.g. a 1 x 1 icon shows as "default icon 1x1".
    void set_default_icon(const IconImage& icon) override {
        log_->push_back("default icon " + std::to_string(icon.width) + "x" + std::to_string(icon.height));
    }
    BridgeEngine bridge_engine() const override { return {"(message) => Promise.resolve(message)"}; }
    // The loop also ends once the queue is empty, not only on quit_loop. A test that posts nothing
    // therefore sees "loop ended" right after "run loop" instead of hanging. Posted work that
    // calls quit_loop ends the loop after that item.
    void run_loop() override {
        log_->push_back("run loop");
        running_ = true;
        while (running_ && run_one()) {
        }
        log_->push_back("loop ended");
    }
    void quit_loop() override { running_ = false; }
    // Runs a snapshot of the queue; work posted meanwhile waits for the next call.
    void run_posted_work() override { drain(); }

    // main_ is taken at construction, so the thread that built the backend counts as the main
    // thread.
    bool on_main_thread() const override { return std::this_thread::get_id() == main_; }
    // Callable from any thread; nothing runs until run_loop, drain or serve_until takes it.
    void post_to_main(std::move_only_function<void()> work) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }

    // A window_problem fails before anything is logged or stored. On success the label gets a
    // default WindowState, replacing any earlier one, and the host hears of the creation before
    // the page commit.
    std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage& page) override {
        if (window_problem) return std::unexpected(*window_problem);
        log_->push_back("window " + spec.label + " at " + page.url + " with " + std::to_string(page.scripts.size()) +
                       " start scripts");
        windows[spec.label] = WindowState{};
        host->window_created(spec.label);
        host->page_committed(spec.label, page.url);
        return {};
    }
    // An unknown label leaves windows unchanged, but the host is still told the window was
    // destroyed.
    void close_window(std::string_view label) override {
        log_->push_back("close " + std::string(label));
        windows.erase(std::string(label));
        host->window_destroyed(label);
    }
    void evaluate_script(std::string_view webview, std::string script) override {
        scripts.emplace_back(std::string(webview), std::move(script));
    }
    void show_error_dialog(std::string_view title, std::string_view text) override {
        log_->push_back(std::string(title) + ": " + std::string(text));
    }

    // Returns a copy, so a test changing it does not change the recorded window.
    std::optional<WindowState> window_state(std::string_view label) override {
        auto found = windows.find(std::string(label));
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    // operator[] first creates a default state for an unknown label, then its flag is flipped.
    void toggle_maximize(std::string_view label) override {
        windows[std::string(label)].maximized = !windows[std::string(label)].maximized;
    }
    // A 1 x 1 picture, or the failure the test chose.
    std::expected<IconImage, DecodeError> decode_image(std::span<const std::uint8_t> bytes,
                                                       const DecodeLimits& limits) const override {
        // The limit is stored before any failure, so a test can check what the caller passed.
        // decode_failure wins over the length check. Inputs of 15 bytes come back as damaged
        // "truncated", while 16 bytes give the 1 x 1 picture.
        decode_limits = limits.max_pixels;
        if (decode_failure) return std::unexpected(*decode_failure);
        if (bytes.size() < 16) return std::unexpected(DecodeError{DecodeError::Kind::damaged, "truncated"});
        return IconImage{std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1};
    }

    // An empty optional is stored too, and the menu walks skip it. whole_menus_shown counts whole
    // replacements, while entry_changes counts edits in place.
    void set_window_menu(std::string_view label, std::optional<MenuView> menu) override {
        window_menus[std::string(label)] = std::move(menu);
        ++whole_menus_shown;
    }
    // What a click on the shown item `resource` reports.
    void activate(std::string_view label, std::uint32_t resource) {
        // Searches the shown menus of every window, not just label's. With duplicate resources the
        // last predefined match wins, and a non-predefined or unknown item reports no action.
        std::optional<PredefinedAction> action;
        each_entry([&](MenuEntryView& shown) {
            if (shown.resource == resource && shown.kind == MenuEntryView::Kind::predefined) action = shown.action;
        });
        host->window_event(label, MenuItemActivated{resource, action});
    }
    // The changes apply to the shown menus as a native menu would take them, so a test can
    // compare the result with a fresh view of the model.
    void update_menu_entry(const MenuEntryView& entry) override {
        ++entry_changes;
        each_entry([&](MenuEntryView& shown) {
            if (shown.resource != entry.resource) return;
            // Keeps the shown children and ignores entry.items, so only the item's own fields
            // change. Its children change through insert_menu_entries and remove_menu_entry.
            std::vector<MenuEntryView> items = std::move(shown.items);
            shown = entry;
            shown.items = std::move(items);
        });
    }
    void insert_menu_entries(std::uint32_t container, std::size_t position,
                             std::span<const MenuEntryView> entries) override {
        ++entry_changes;
        each_list(container, [&](std::vector<MenuEntryView>& items) {
            // A position past the end appends, e.g. position 9 into 3 items lands at index 3. A
            // container shown in several windows gets the entries in each.
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(position, items.size())),
                         entries.begin(), entries.end());
        });
    }
    void remove_menu_entry(std::uint32_t container, std::size_t position) override {
        ++entry_changes;
        each_list(container, [&](std::vector<MenuEntryView>& items) {
            // Out-of-range positions are ignored.
            if (position < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
        });
    }
    void popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at) override {
        popups.push_back({std::string(label), std::move(menu), at});
    }

    // --- the test's side of the main thread
    bool has_posted() {
        std::lock_guard lock(mutex_);
        return !posted_.empty();
    }
    // Runs what has been posted so far; true if there was anything.
    bool drain() {
        std::deque<std::move_only_function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            // Swapping under the lock and running outside it lets work post more work without
            // blocking on mutex_. That new work waits for the next drain.
            work.swap(posted_);
        }
        for (auto& item : work) item();
        return !work.empty();
    }
    // Serves the main thread until `done` holds; false when it still does not after `timeout`.
    bool serve_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = patience) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // done is checked before the deadline, so a condition that already holds returns true even
        // with a zero timeout.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // Sleeps only when nothing ran, so a busy queue drains without pause and an idle one
            // does not spin.
            if (!drain()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    struct Popup {
        std::string window;
        MenuView menu;
        std::optional<PhysicalPosition> at;
    };
    // Refers to the caller's vector when one was given, otherwise to own_log_.
    std::vector<std::string>& seen() { return *log_; }

    // When set, open_display_and_engine fails with this text.
    std::optional<std::string> engine_problem;
    // When set, create_window fails with this text and creates nothing.
    std::optional<std::string> window_problem;
    std::map<std::string, WindowState> windows;
    std::vector<std::pair<std::string, std::string>> scripts;  // (web view, script)
    std::map<std::string, std::optional<MenuView>> window_menus;
    std::vector<Popup> popups;
    // Null until attach.
    BackendHost* host = nullptr;
    int whole_menus_shown = 0;
    int entry_changes = 0;
    std::optional<DecodeError> decode_failure;
    // mutable because decode_image is const but still records the limit it was given.
    mutable std::uint64_t decode_limits = 0;

private:
    // Takes one item under the lock and runs it outside, so the item may post again; false when
    // the queue is empty.
    bool run_one() {
        std::move_only_function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return false;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        work();
        return true;
    }

    // Depth-first, a parent before its children. The visitor is taken by reference, so whatever it
    // gathers carries through the recursion.
    template <class Visit>
    static void visit_entries(std::vector<MenuEntryView>& items, Visit& visit) {
        for (MenuEntryView& entry : items) {
            visit(entry);
            visit_entries(entry.items, visit);
        }
    }
    template <class Visit>
    void each_entry(Visit visit) {
        for (auto& [label, menu] : window_menus) {
            if (menu) visit_entries(menu->items, visit);
        }
    }
    // A container matches a window's top menu by its resource, or a submenu entry anywhere inside
    // it. Non-submenu entries with that resource are skipped.
    template <class Change>
    void each_list(std::uint32_t container, Change change) {
        for (auto& [label, menu] : window_menus) {
            if (!menu) continue;
            if (menu->resource == container) change(menu->items);
            auto inside = [&](MenuEntryView& entry) {
                if (entry.resource == container && entry.kind == MenuEntryView::Kind::submenu) change(entry.items);
            };
            visit_entries(menu->items, inside);
        }
    }

    std::vector<std::string> own_log_;
    // The constructor's initializer replaces this default when a caller's log is given.
    std::vector<std::string>* log_ = &own_log_;
    std::thread::id main_ = std::this_thread::get_id();
    // Guards posted_ only; the other fields are used without it.
    std::mutex mutex_;
    std::deque<std::move_only_function<void()>> posted_;
    // Cleared by quit_loop, which posted work can call to end run_loop.
    bool running_ = false;
};

}  // namespace tenon::testing
