#include "core/dispatch.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "core/runtime.hpp"
#include "core/worker_pool.hpp"
#include "tenon/fatal.hpp"

namespace tenon {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

CommandResult run_guarded(const Command& command, const Invocation& invocation, Runtime& runtime) {
    try {
        return command.run(invocation, runtime);
    } catch (const std::exception& error) {
        return std::unexpected("command " + invocation.command + " failed: " + error.what());
    }
}

}  // namespace

std::expected<RoutedCall, std::string> route_call(PageCall call, const CallSite& site, const AccessCheck& access,
                                                  const CommandRegistry& commands) {
    std::vector<std::optional<std::uint64_t>> scope_ids;
    if (access.held_to_grants(call.command, site.origin)) {
        auto decision = access.decide({call.command, site.window, site.webview, site.origin});
        if (!decision) return std::unexpected(std::move(decision.error().message));
        for (const CommandGrant* grant : decision->grants) scope_ids.push_back(grant->scope_id);
    }

    std::string_view name = call.command;
    // The application registers no commands of its own, so a name without the prefix has none.
    if (!name.starts_with(plugin_prefix)) return std::unexpected(not_found(name));
    name.remove_prefix(plugin_prefix.size());
    auto bar = name.find('|');
    if (bar == std::string_view::npos) return std::unexpected(not_found(call.command));
    std::string_view group_name = name.substr(0, bar);
    std::string_view command_name = name.substr(bar + 1);

    const CommandGroup* group = commands.find(group_name);
    if (group == nullptr) return std::unexpected(not_found(command_name));
    auto command = group->commands.find(std::string(command_name));
    if (command == group->commands.end() || command->second.run == nullptr) {
        return std::unexpected(not_found(command_name));
    }
    return RoutedCall{&command->second,
                      Invocation{std::string(command_name), std::move(call.args), site.window, site.webview,
                                 std::move(scope_ids)}};
}

void dispatch_call(Runtime& runtime, PageCall call, const CallSite& site, Answer answer) {
    auto routed = route_call(std::move(call), site, runtime.context().access, runtime.commands());
    if (!routed) {
        answer(std::unexpected(std::move(routed.error())));
        return;
    }
    const Command& command = *routed->command;
    if (command.runs_on == Command::Thread::main) {
        answer(run_guarded(command, routed->invocation, runtime));
        return;
    }
    runtime.workers().submit([&runtime, &command, invocation = std::move(routed->invocation),
                              answer = std::move(answer)]() mutable {
        CommandResult result;
        try {
            result = run_guarded(command, invocation, runtime);
        } catch (const FatalStop&) {
            // The report is written; a fatal stop ends the whole process, not just this worker.
            std::fflush(nullptr);
            std::_Exit(101);
        }
        runtime.backend().post_to_main(
            [answer = std::move(answer), result = std::move(result)]() mutable { answer(std::move(result)); });
    });
}

}  // namespace tenon
