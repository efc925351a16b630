/*
 * Answers the page's window and monitor queries and the title bar's maximise toggle. Per-window
 * commands go through called_window, which reads the label and asks the backend for a WindowState
 * snapshot; field and spelled_field then pick one member of it by member pointer, spelled_field
 * also passing it through a JSON spelling function. Monitor and cursor queries take no label and
 * ask the backend directly. Nothing is cached, so two calls may answer differently.
 */
#include "commands/window_commands.hpp"

#include "commands/arguments.hpp"
#include "commands/labels.hpp"
#include "core/runtime.hpp"
#include "core/window_json.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// The label is kept beside the state because internal_toggle_maximize must address the backend by
// it after reading the state.
struct CalledWindow {
    std::string label;
    WindowState state;
};

// The window the call names, as the window system reports it now.
[[nodiscard]] std::expected<CalledWindow, std::string> called_window(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    std::string label = window_label(args, invocation, runtime);
    // Any argument error ends the call before the window system is asked.
    if (args.failed()) return arguments_error(args);
    auto state = runtime.backend().window_state(label);
    // A label the backend reports nothing for is an error that quotes the label.
    if (!state) return std::unexpected("the window system does not report window \"" + label + "\"");
    return CalledWindow{std::move(label), std::move(*state)};
}

// Runs `answer` over the state of the window the call names.
template <class Answer>
[[nodiscard]] CommandResult with_state(const Invocation& invocation, Runtime& runtime, Answer answer) {
    // Errors from called_window pass through unchanged, so every query on an unknown window
    // answers the same text.
    auto window = called_window(invocation, runtime);
    if (!window) return std::unexpected(std::move(window.error()));
    return answer(window->state);
}

json optional_monitor(const std::optional<MonitorInfo>& monitor) {
    // null when there is no monitor, for example a point off every screen or a window on none.
    return monitor ? monitor_json(*monitor) : json(nullptr);
}

// A command that answers one field of the state.
template <auto Field>
[[nodiscard]] CommandResult field(const Invocation& invocation, Runtime& runtime) {
    // The member converts to JSON as it is, which suits the bools, the scale factor and the title.
    return with_state(invocation, runtime, [](const WindowState& state) -> json { return state.*Field; });
}

// ... spelled for the page by `Spelled`.
template <auto Field, auto Spelled>
[[nodiscard]] CommandResult spelled_field(const Invocation& invocation, Runtime& runtime) {
    // Spelled takes the member itself; for current_monitor it is optional_monitor, so a window on
    // no monitor answers null.
    return with_state(invocation, runtime, [](const WindowState& state) -> json { return Spelled(state.*Field); });
}

// The vector of labels converts to a JSON array of strings.
[[nodiscard]] CommandResult get_all_windows(const Invocation&, Runtime& runtime) { return runtime.window_labels(); }

[[nodiscard]] CommandResult primary_monitor(const Invocation&, Runtime& runtime) {
    return optional_monitor(runtime.backend().primary_monitor());
}

[[nodiscard]] CommandResult available_monitors(const Invocation&, Runtime& runtime) {
    json monitors = json::array();
    // One entry per monitor, in the order the backend lists them; no monitors gives [].
    for (const MonitorInfo& monitor : runtime.backend().monitors()) monitors.push_back(monitor_json(monitor));
    return monitors;
}

[[nodiscard]] CommandResult monitor_from_point(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    // Both coordinates are read as signed 32-bit integers through Arguments::integer.
    const auto x = args.integer<std::int32_t>("x");
    const auto y = args.integer<std::int32_t>("y");
    if (args.failed()) return arguments_error(args);
    return optional_monitor(runtime.backend().monitor_at({x, y}));
}

[[nodiscard]] CommandResult cursor_position(const Invocation&, Runtime& runtime) {
    auto position = runtime.backend().cursor_position();
    // Unlike a missing monitor, a missing cursor position is an error, not null.
    if (!position) return std::unexpected(std::string("the window system does not report the cursor"));
    return position_json(*position);
}

[[nodiscard]] CommandResult internal_toggle_maximize(const Invocation& invocation, Runtime& runtime) {
    auto window = called_window(invocation, runtime);
    if (!window) return std::unexpected(std::move(window.error()));
    // A window the user may not resize keeps its size, as its maximise button would.
    if (window->state.resizable && window->state.maximizable) runtime.backend().toggle_maximize(window->label);
    return nullptr;
}

}  // namespace

// Every command runs on the main thread; each is_, title and scale_factor query maps straight to
// one WindowState member.
CommandGroup window_commands() {
    constexpr auto main = Command::Thread::main;
    return {"window",
            {
                {"get_all_windows", {main, get_all_windows}},
                {"scale_factor", {main, field<&WindowState::scale_factor>}},
                {"inner_position", {main, spelled_field<&WindowState::inner_position, position_json>}},
                {"outer_position", {main, spelled_field<&WindowState::outer_position, position_json>}},
                {"inner_size", {main, spelled_field<&WindowState::inner_size, size_json>}},
                {"outer_size", {main, spelled_field<&WindowState::outer_size, size_json>}},
                {"is_fullscreen", {main, field<&WindowState::fullscreen>}},
                {"is_minimized", {main, field<&WindowState::minimized>}},
                {"is_maximized", {main, field<&WindowState::maximized>}},
                {"is_focused", {main, field<&WindowState::focused>}},
                {"is_decorated", {main, field<&WindowState::decorated>}},
                {"is_resizable", {main, field<&WindowState::resizable>}},
                {"is_maximizable", {main, field<&WindowState::maximizable>}},
                {"is_minimizable", {main, field<&WindowState::minimizable>}},
                {"is_closable", {main, field<&WindowState::closable>}},
                {"is_visible", {main, field<&WindowState::visible>}},
                {"is_enabled", {main, field<&WindowState::enabled>}},
                {"title", {main, field<&WindowState::title>}},
                {"current_monitor", {main, spelled_field<&WindowState::monitor, optional_monitor>}},
                {"primary_monitor", {main, primary_monitor}},
                {"monitor_from_point", {main, monitor_from_point}},
                {"available_monitors", {main, available_monitors}},
                {"cursor_position", {main, cursor_position}},
                {"theme", {main, spelled_field<&WindowState::theme, theme_json>}},
                {"is_always_on_top", {main, field<&WindowState::always_on_top>}},
                {"internal_toggle_maximize", {main, internal_toggle_maximize}},
            }};
}

}  // namespace tenon
