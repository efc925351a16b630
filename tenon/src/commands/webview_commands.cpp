#include "commands/webview_commands.hpp"

#include "commands/arguments.hpp"
#include "commands/labels.hpp"
#include "commands/window_commands.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

using nlohmann::json;

CommandResult get_all_webviews(const Invocation&, Runtime& runtime) {
    json webviews = json::array();
    // Each window has one web view, under the window's label.
    for (const std::string& label : runtime.webview_labels()) {
        webviews.push_back({{"label", label}, {"windowLabel", label}});
    }
    return webviews;
}

template <class Answer>
CommandResult with_bounds(const Invocation& invocation, Runtime& runtime, Answer answer) {
    Arguments args(invocation.args);
    const std::string label = webview_label(args, invocation, runtime);
    if (args.failed()) return arguments_error(args);
    auto bounds = runtime.backend().webview_bounds(label);
    if (!bounds) return std::unexpected("the window system does not report web view \"" + label + "\"");
    return answer(*bounds);
}

CommandResult webview_position(const Invocation& invocation, Runtime& runtime) {
    return with_bounds(invocation, runtime, [](const WebviewBounds& bounds) { return position_json(bounds.position); });
}

CommandResult webview_size(const Invocation& invocation, Runtime& runtime) {
    return with_bounds(invocation, runtime, [](const WebviewBounds& bounds) { return size_json(bounds.size); });
}

CommandResult internal_toggle_devtools(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string label = webview_label(args, invocation, runtime);
    if (args.failed()) return arguments_error(args);
    if (runtime.backend().toggle_devtools(label)) return json{{"toggled", true}};
    return json{{"toggled", false}, {"reason", "the web inspector is not enabled for this web view"}};
}

}  // namespace

CommandGroup webview_commands() {
    constexpr auto main = Command::Thread::main;
    return {"webview",
            {
                {"get_all_webviews", {main, get_all_webviews}},
                {"webview_position", {main, webview_position}},
                {"webview_size", {main, webview_size}},
                {"internal_toggle_devtools", {main, internal_toggle_devtools}},
            }};
}

}  // namespace tenon
