/*
 * Answers the page's "event" commands: listening and unlistening on the runtime's event hub, and
 * sending an event to every page or to one target. Event names pass through check_event_name
 * before use. parse_event_target turns the page's target description, a bare label or a {kind,
 * label} object, into an EventTarget. All four commands run on the main thread.
 */
#include "commands/event_commands.hpp"

#include "commands/arguments.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

// Kinds that carry a label; each maps to EventTarget::of_label, so the kind itself does not narrow
// the target further.
constexpr std::string_view label_kinds[] = {"AnyLabel", "Window", "Webview", "WebviewWindow"};

[[nodiscard]] std::expected<std::string, std::string> event_name(Arguments& args) {
    std::string event = args.text("event");
    if (args.failed()) return arguments_error(args);
    // An argument problem is returned first; a refused name comes back prefixed so it names the
    // "event" argument.
    if (auto valid = check_event_name(event); !valid) return std::unexpected("argument \"event\": " + valid.error());
    return event;
}

[[nodiscard]] CommandResult listen(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto event = event_name(args);
    // If reading "event" failed, optional_value answers null and the target becomes "any"; the
    // event error below is still returned first.
    auto target = parse_event_target(args.optional_value("target"));
    const auto handler = args.integer<std::uint64_t>("handler");
    // Errors are reported in this order: event, then target, then handler.
    if (!event) return std::unexpected(event.error());
    if (!target) return std::unexpected(target.error());
    if (args.failed()) return arguments_error(args);
    auto id = runtime.events().listen(std::move(*event), std::move(*target), invocation.webview, invocation.document,
                                      handler);
    if (!id) return std::unexpected(id.error());
    return *id;
}

[[nodiscard]] CommandResult unlisten(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto event = event_name(args);
    const auto id = args.integer<EventId>("eventId");
    if (!event) return std::unexpected(event.error());
    if (args.failed()) return arguments_error(args);
    runtime.events().unlisten(*event, id);
    return nullptr;
}

[[nodiscard]] CommandResult emit(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto event = event_name(args);
    if (!event) return std::unexpected(event.error());
    const nlohmann::json* payload = args.optional_value("payload");
    // A missing or null payload is sent as JSON null.
    runtime.tell_pages(EventTarget::any(), *event, payload ? *payload : nlohmann::json());
    return nullptr;
}

[[nodiscard]] CommandResult emit_to(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    auto event = event_name(args);
    if (!event) return std::unexpected(event.error());
    auto target = parse_event_target(&args.value("target"));
    // value() gives null for a missing target, and null would parse as "any"; checking the failure
    // first keeps a missing target from broadcasting to every page.
    if (args.failed()) return arguments_error(args);
    if (!target) return std::unexpected(target.error());
    const nlohmann::json* payload = args.optional_value("payload");
    runtime.tell_pages(*target, *event, payload ? *payload : nlohmann::json());
    return nullptr;
}

}  // namespace

std::expected<EventTarget, std::string> parse_event_target(const nlohmann::json* target) {
    // Absent or null means every target; a plain string is a label.
    if (target == nullptr || target->is_null()) return EventTarget::any();
    if (target->is_string()) return EventTarget::of_label(target->get<std::string>());
    const std::string problem =
        "argument \"target\" must be a label or {kind: \"Any\" | \"App\" | \"AnyLabel\" | \"Window\" | \"Webview\" | "
        "\"WebviewWindow\", label}";
    if (!target->is_object() || !target->contains("kind") || !(*target)["kind"].is_string()) {
        return std::unexpected(problem);
    }
    const std::string kind = (*target)["kind"].get<std::string>();
    if (kind == "Any") return EventTarget::any();
    if (kind == "App") return EventTarget::app();
    // An unknown kind such as "Tray" gets the same shape error as a malformed target.
    if (std::ranges::find(label_kinds, kind) == std::end(label_kinds)) return std::unexpected(problem);
    auto label = target->find("label");
    if (label == target->end() || !label->is_string()) {
        return std::unexpected("argument \"target\" of kind \"" + kind + "\" needs a text \"label\"");
    }
    // {kind: "Window", label: "main"} becomes of_label("main").
    return EventTarget::of_label(label->get<std::string>());
}

CommandGroup event_commands() {
    return {"event",
            {
                {"listen", {Command::Thread::main, listen}},
                {"unlisten", {Command::Thread::main, unlisten}},
                {"emit", {Command::Thread::main, emit}},
                {"emit_to", {Command::Thread::main, emit_to}},
            }};
}

}  // namespace tenon
