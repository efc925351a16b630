/*
 * Fixtures for running the built-in commands against the real runtime without a window system.
 * RecordingBackend implements Backend by storing what the runtime asks of it: window states,
 * evaluated scripts, one menu per window, and popups. It applies incremental menu changes to the
 * stored menu trees, so a test can compare them with a fresh menu view. CommandTest builds the
 * shell context, attaches the backend to the runtime as its host, registers the built-in groups
 * and opens "main". Its call helper finds a group and command and runs it with an Invocation
 * filled from the fixture, and answer and error wrap call for calls expected to succeed or fail.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/builtin_groups.hpp"
#include "context/build_shell_context.hpp"
#include "core/backend.hpp"
#include "core/backend_host.hpp"
#include "core/runtime.hpp"

namespace tenon::testing {

// A backend whose window system is a record the test fills in; everything runs on the
// calling thread, which counts as the main one.
class RecordingBackend final : public Backend {
public:
    // host starts null, so attach must come before create_window or activate, which both report
    // back through it.
    void attach(BackendHost& attached) override { host = &attached; }
    BridgeEngine bridge_engine() const override { return {"(message) => Promise.resolve(message)", "test://call/"}; }
    void run_loop() override {}
    void quit_loop() override {}
    void run_posted_work() override {}
    bool on_main_thread() const override { return true; }
    // The work runs at once on the caller, matching on_main_thread always being true, so posted
    // work finishes before the posting call returns.
    void post_to_main(std::move_only_function<void()> work) override { work(); }
    std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage&) override {
        // Reports the new window to the host straight away; apart from the label, the spec and
        // page are ignored.
        host->window_created(spec.label);
        return {};
    }
    void close_window(std::string_view) override {}
    void evaluate_script(std::string_view webview, std::string script) override {
        scripts.emplace_back(std::string(webview), std::move(script));
    }
    void show_error_dialog(std::string_view, std::string_view) override {}

    std::optional<WindowState> window_state(std::string_view label) override {
        auto found = windows.find(std::string(label));
        // Only labels a test has put into `windows` have a state; any other label gives nullopt.
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    void toggle_maximize(std::string_view label) override {
        // operator[] inserts a default-constructed state for a label not yet recorded, then flips
        // its maximized flag.
        windows[std::string(label)].maximized = !windows[std::string(label)].maximized;
    }
    // A 1 x 1 picture, or the failure the test chose.
    std::expected<IconImage, DecodeError> decode_image(std::span<const std::uint8_t> bytes,
                                                       const DecodeLimits& limits) const override {
        // Records the pixel limit the caller passed so a test can check it; the member is mutable
        // because this method is const.
        decode_limits = limits.max_pixels;
        if (decode_failure) return std::unexpected(*decode_failure);
        // Fewer than 16 bytes counts as damaged input, and anything longer decodes to the fixed 1
        // x 1 RGBA pixel.
        if (bytes.size() < 16) return std::unexpected(DecodeError{DecodeError::Kind::damaged, "truncated"});
        return IconImage{std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1};
    }
    void set_window_menu(std::string_view label, std::optional<MenuView> menu) override {
        // Replaces the window's whole menu, nullopt included, and counts that separately from the
        // single-entry changes below.
        window_menus[std::string(label)] = std::move(menu);
        ++whole_menus_shown;
    }
    // What a click on the shown item `resource` reports.
    void activate(std::string_view label, std::uint32_t resource) {
        // Only predefined entries carry an action; for other kinds the event reports the resource
        // with no action. If several shown entries match, the last one visited wins.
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
            // The entry replaces every shown entry with the same resource but keeps that entry's
            // shown children, because the update carries no subtree.
            std::vector<MenuEntryView> items = std::move(shown.items);
            shown = entry;
            shown.items = std::move(items);
        });
    }
    void insert_menu_entries(std::uint32_t container, std::size_t position,
                             std::span<const MenuEntryView> entries) override {
        ++entry_changes;
        each_list(container, [&](std::vector<MenuEntryView>& items) {
            // A position past the end is clamped so the entries are appended. The insertion
            // happens in every list whose container matches.
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(position, items.size())),
                         entries.begin(), entries.end());
        });
    }
    void remove_menu_entry(std::uint32_t container, std::size_t position) override {
        ++entry_changes;
        each_list(container, [&](std::vector<MenuEntryView>& items) {
            // An out-of-range position is ignored rather than erasing anything.
            if (position < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
        });
    }
    void popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at) override {
        popups.push_back({std::string(label), std::move(menu), at});
    }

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

    struct Popup {
        std::string window;
        MenuView menu;
        std::optional<PhysicalPosition> at;
    };
    std::map<std::string, WindowState> windows;
    std::vector<std::pair<std::string, std::string>> scripts;  // (web view, script)
    // One slot for each window passed to set_window_menu; a nullopt value means that window's menu
    // was removed.
    std::map<std::string, std::optional<MenuView>> window_menus;
    std::vector<Popup> popups;
    BackendHost* host = nullptr;
    // Counts set_window_menu calls, while entry_changes counts update, insert and remove calls,
    // once per call however many lists it touched.
    int whole_menus_shown = 0;
    int entry_changes = 0;
    // When set, decode_image returns this error whatever the bytes are.
    std::optional<DecodeError> decode_failure;
    mutable std::uint64_t decode_limits = 0;
};

// The application's real context and groups over the recording backend, with the window
// "main" open.
class CommandTest : public ::testing::Test {
protected:
    // backend is declared before runtime, so it already exists when runtime is constructed with
    // it. attach then makes the runtime the backend's host before any window is created.
    CommandTest() : runtime(quorvanell::build_shell_context({}), backend) {
        backend.attach(runtime);
        register_builtin_groups(runtime.commands());
        runtime.window_created("main");
        // The window also needs a recorded state, so commands that query "main" find one.
        backend.windows["main"] = WindowState{};
    }

    CommandResult call(std::string_view group, std::string_view command, nlohmann::json args = nlohmann::json::object(),
                       std::string window = "main") {
        // A missing group or command fails the test through EXPECT_NE and also returns an error,
        // so the caller can carry on.
        const CommandGroup* found = runtime.commands().find(group);
        EXPECT_NE(found, nullptr) << group;
        if (found == nullptr) return std::unexpected(std::string("no group"));
        auto entry = found->commands.find(std::string(command));
        EXPECT_NE(entry, found->commands.end()) << command;
        if (entry == found->commands.end()) return std::unexpected(std::string("no command"));
        // The window name fills two fields of the Invocation and calling_document supplies the
        // document token; two fields are left empty.
        Invocation invocation{std::string(command), std::move(args), window, window, {}, {}, calling_document};
        return entry->second.run(invocation, runtime);
    }

    // The answer of a call that must succeed.
    nlohmann::json answer(std::string_view group, std::string_view command,
                          nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_TRUE(result.has_value()) << group << "|" << command << ": " << result.error();
        // On failure the placeholder "<failed>" is returned, so the test continues with a value
        // that will not match its expectations.
        return result.value_or(nlohmann::json("<failed>"));
    }

    // The error of a call that must fail.
    std::string error(std::string_view group, std::string_view command,
                      nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_FALSE(result.has_value()) << group << "|" << command << " answered " << result.value_or(nullptr);
        return result.has_value() ? std::string() : result.error();
    }

    // The token of the document that the fixture's calls come from.
    const std::string calling_document = "0123456789abcdef0123456789abcdef";
    RecordingBackend backend;
    Runtime runtime;
};

}  // namespace tenon::testing
