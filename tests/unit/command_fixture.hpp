#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/builtin_groups.hpp"
#include "context/build_shell_context.hpp"
#include "core/backend.hpp"
#include "core/runtime.hpp"

namespace tenon::testing {

// The payload's JSON text of an event delivery script (see event_delivery_script).
inline std::string delivered_payload(std::string_view script) {
    constexpr std::string_view opening = "detail: \"";
    auto at = script.find(opening);
    if (at == std::string_view::npos) return {};
    std::string detail;
    for (std::size_t i = at + opening.size(); i < script.size() && script[i] != '"'; ++i) {
        if (script[i] == '\\') ++i;
        detail += script[i];
    }
    auto first = detail.find(' ');
    auto second = detail.find(' ', first + 1);
    return second == std::string::npos ? std::string() : detail.substr(second + 1);
}

// A backend whose window system is a record the test fills in; everything runs on the
// calling thread, which counts as the main one.
class RecordingBackend final : public Backend {
public:
    bool on_main_thread() const override { return true; }
    void post_to_main(std::move_only_function<void()> work) override { work(); }
    std::expected<void, std::string> create_window(const WindowSpec&) override { return {}; }
    void close_window(std::string_view) override {}
    void evaluate_script(std::string_view webview, std::string script) override {
        scripts.emplace_back(std::string(webview), std::move(script));
    }
    void show_error_dialog(std::string_view, std::string_view) override {}

    std::optional<WindowState> window_state(std::string_view label) override {
        auto found = windows.find(std::string(label));
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }
    void toggle_maximize(std::string_view label) override {
        windows[std::string(label)].maximized = !windows[std::string(label)].maximized;
    }
    std::expected<IconImage, std::string> decode_image(std::span<const std::uint8_t> bytes) const override {
        if (bytes.size() < 16) return std::unexpected(std::string("truncated"));
        return IconImage{std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1};
    }
    void set_window_menu(std::string_view label, std::optional<MenuView> menu, MenuActivated on_activate) override {
        window_menus[std::string(label)] = std::move(menu);
        activate = std::move(on_activate);
    }
    void popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at,
                    MenuActivated on_activate) override {
        popups.push_back({std::string(label), std::move(menu), at});
        activate = std::move(on_activate);
    }

    struct Popup {
        std::string window;
        MenuView menu;
        std::optional<PhysicalPosition> at;
    };
    std::map<std::string, WindowState> windows;
    std::vector<std::pair<std::string, std::string>> scripts;  // (web view, script)
    std::map<std::string, std::optional<MenuView>> window_menus;
    std::vector<Popup> popups;
    MenuActivated activate;
};

// The application's real context and groups over the recording backend, with the window
// "main" open.
class CommandTest : public ::testing::Test {
protected:
    CommandTest() : runtime(quorvanell::build_shell_context({}), backend) {
        register_builtin_groups(runtime.commands());
        runtime.window_opened("main");
        backend.windows["main"] = WindowState{};
    }

    CommandResult call(std::string_view group, std::string_view command, nlohmann::json args = nlohmann::json::object(),
                       std::string window = "main") {
        const CommandGroup* found = runtime.commands().find(group);
        EXPECT_NE(found, nullptr) << group;
        if (found == nullptr) return std::unexpected(std::string("no group"));
        auto entry = found->commands.find(std::string(command));
        EXPECT_NE(entry, found->commands.end()) << command;
        if (entry == found->commands.end()) return std::unexpected(std::string("no command"));
        Invocation invocation{std::string(command), std::move(args), window, window, {}};
        return entry->second.run(invocation, runtime);
    }

    // The answer of a call that must succeed.
    nlohmann::json answer(std::string_view group, std::string_view command,
                          nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_TRUE(result.has_value()) << group << "|" << command << ": " << result.error();
        return result.value_or(nlohmann::json("<failed>"));
    }

    // The error of a call that must fail.
    std::string error(std::string_view group, std::string_view command,
                      nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_FALSE(result.has_value()) << group << "|" << command << " answered " << result.value_or(nullptr);
        return result.has_value() ? std::string() : result.error();
    }

    RecordingBackend backend;
    Runtime runtime;
};

}  // namespace tenon::testing
