/*
 * Answers the page's "app" commands: the application's version and name, the shell's own version,
 * the configured identifier, how the program was packaged, and listeners for events aimed at the
 * application as a whole. Version and name come from the configuration when it sets them and
 * otherwise from the package. The listener commands read their arguments through Arguments, return
 * the first problem as an error, and otherwise pass the work to the runtime's event hub.
 * app_commands binds each handler to its command name and runs all of them on the main thread.
 */
#include "commands/app_commands.hpp"

#include <cstdlib>

#include "commands/arguments.hpp"
#include "core/event_hub.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

[[nodiscard]] CommandResult version(const Invocation&, Runtime& runtime) {
    const ShellContext& context = runtime.context();
    // A configured version wins; only without one is the package's version turned into text.
    if (context.config.version) return *context.config.version;
    return context.package.version.to_string();
}

[[nodiscard]] CommandResult name(const Invocation&, Runtime& runtime) {
    const ShellContext& context = runtime.context();
    if (context.config.product_name) return *context.config.product_name;
    return context.package.name;
}

[[nodiscard]] CommandResult shell_version(const Invocation&, Runtime&) { return tenon_version; }

[[nodiscard]] CommandResult identifier(const Invocation&, Runtime& runtime) { return runtime.context().config.identifier; }

[[nodiscard]] CommandResult bundle_type(const Invocation&, Runtime&) {
    auto type = detect_bundle_type();
    // No recognised packaging answers null to the page, not an error.
    if (!type) return nullptr;
    return *type;
}

[[nodiscard]] CommandResult register_listener(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    std::string event = args.text("event");
    const auto handler = args.integer<std::uint64_t>("handler");
    // Both arguments are read before this check, and the first failure sticks, so a missing
    // "event" is reported even when "handler" is also wrong.
    if (args.failed()) return arguments_error(args);
    // The listener always targets the application and is tied to the calling webview and document;
    // a refusal from the hub comes back prefixed so it names the "event" argument.
    auto id = runtime.events().listen(std::move(event), EventTarget::app(), invocation.webview, invocation.document,
                                      handler);
    if (!id) return std::unexpected("argument \"event\": " + id.error());
    return *id;
}

[[nodiscard]] CommandResult remove_listener(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const std::string event = args.text("event");
    const auto id = args.integer<EventId>("eventId");
    if (args.failed()) return arguments_error(args);
    // Whatever unlisten does with an unknown id, the command answers null.
    runtime.events().unlisten(event, id);
    return nullptr;
}

[[nodiscard]] CommandResult supports_multiple_windows(const Invocation&, Runtime&) { return true; }

}  // namespace

std::optional<std::string_view> detect_bundle_type() {
    // The AppImage runtime sets $APPIMAGE to the image's own path before it starts the program.
    if (const char* image = std::getenv("APPIMAGE"); image != nullptr && *image != '\0') return "appimage";
    return std::nullopt;
}

CommandGroup app_commands() {
    constexpr auto main = Command::Thread::main;
    return {"app",
            {
                {"version", {main, version}},
                {"name", {main, name}},
                {"tenon_version", {main, shell_version}},
                {"identifier", {main, identifier}},
                {"bundle_type", {main, bundle_type}},
                {"register_listener", {main, register_listener}},
                {"remove_listener", {main, remove_listener}},
                {"supports_multiple_windows", {main, supports_multiple_windows}},
            }};
}

}  // namespace tenon
