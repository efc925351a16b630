/*
 * Answers the page's web view queries: which web views exist, the position and size of one inside
 * its window, and toggling its web inspector. Each per-view command takes its label through
 * webview_label and asks the backend at the moment of the call, so nothing is cached between
 * calls.
 */
#include "commands/webview_commands.hpp"

#include "commands/arguments.hpp"
#include "commands/labels.hpp"
#include "core/runtime.hpp"
#include "core/window_json.hpp"

namespace tenon {
namespace {

using nlohmann::json;

[[nodiscard]] CommandResult get_all_webviews(const Invocation&, Runtime& runtime) {
    json webviews = json::array();
    // Each window has one web view, under the window's label.
    for (const std::string& label : runtime.window_labels()) {
        // Web view and window share a label, so both fields hold the same text.
        webviews.push_back({{"label", label}, {"windowLabel", label}});
    }
    return webviews;
}

// A command that answers one field of the bounds of the web view the call names, spelled for
// the page by `Spelled`.
template <auto Field, auto Spelled>
[[nodiscard]] CommandResult bounds_field(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string label = webview_label(args, invocation, runtime);
    if (args.failed()) return arguments_error(args);
    auto bounds = runtime.backend().webview_bounds(label);
    // A label the backend does not know is an error, not a null answer.
    if (!bounds) return std::unexpected("the window system does not report web view \"" + label + "\"");
    // Field is a member pointer into WebviewBounds, chosen per command in webview_commands, and
    // Spelled turns that member into the page's JSON.
    return Spelled((*bounds).*Field);
}

[[nodiscard]] CommandResult internal_toggle_devtools(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string label = webview_label(args, invocation, runtime);
    if (args.failed()) return arguments_error(args);
    if (runtime.backend().toggle_devtools(label)) return json{{"toggled", true}};
    // A disabled inspector is answered as a normal result with a reason, not as an error, so the
    // page can tell it apart from a bad call.
    return json{{"toggled", false}, {"reason", "the web inspector is not enabled for this web view"}};
}

}  // namespace

CommandGroup webview_commands() {
    constexpr auto main = Command::Thread::main;
    return {"webview",
            {
                {"get_all_webviews", {main, get_all_webviews}},
                {"webview_position", {main, bounds_field<&WebviewBounds::position, position_json>}},
                {"webview_size", {main, bounds_field<&WebviewBounds::size, size_json>}},
                {"internal_toggle_devtools", {main, internal_toggle_devtools}},
            }};
}

}  // namespace tenon
