/*
 * Turns a page call into a command run: route_call checks access and parses "plugin:GROUP|CMD"
 * into a RoutedCall, and dispatch_call runs it at once on the main thread or hands it to the
 * worker pool. Every path ends in one call of the wrapped answer, whose error text is escaped
 * first. Worker results and page-gone answers are posted back to the main thread through the
 * backend. Exceptions derived from std::exception become error text in run_guarded.
 */
#include "core/dispatch.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "core/printable_text.hpp"
#include "core/runtime.hpp"
#include "core/worker_pool.hpp"
#include "tenon/fatal.hpp"

namespace tenon {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

constexpr std::string_view page_gone_text = "the page that made the call has gone";

std::string not_found(std::string_view name) { return "Command " + escape_unprintable(name) + " not found"; }

// A std::exception from the command becomes an error answer naming the command, such as "command
// inner_size failed: ..."; anything else thrown passes on to the caller.
[[nodiscard]] CommandResult run_guarded(const Command& command, const Invocation& invocation, Runtime& runtime) {
    try {
        return command.run(invocation, runtime);
    } catch (const std::exception& error) {
        return std::unexpected("command " + invocation.command + " failed: " + error.what());
    }
}

}  // namespace

std::expected<RoutedCall, std::string> route_call(PageCall call, const CallSite& site, const AccessCheck& access,
                                                  const CommandRegistry& commands) {
    // Stays empty for calls not held to grants; otherwise it gets one entry per granting rule, in
    // the order the decision lists them.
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
    // For "plugin:window|inner_size" the rest is "window|inner_size", giving group "window" and
    // command "inner_size"; a rest without "|" is reported with the full name.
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
    // The cancel token is left empty here; dispatch_call fills it with the web view's page token.
    return RoutedCall{&command->second,
                      Invocation{std::string(command_name), std::move(call.args), site.window, site.webview,
                                 std::move(scope_ids), {}, site.document}};
}

void dispatch_call(Runtime& runtime, PageCall call, const CallSite& site, Answer answer) {
    // Error texts echo what the page sent; nothing it sent may reach them unprintable.
    auto reply = [answer = std::move(answer)](CommandResult result) mutable {
        if (!result) result = std::unexpected(escape_unprintable(result.error()));
        answer(std::move(result));
    };
    auto routed = route_call(std::move(call), site, runtime.context().access, runtime.commands());
    if (!routed) {
        reply(std::unexpected(std::move(routed.error())));
        return;
    }
    const Command& command = *routed->command;
    routed->invocation.cancel = runtime.page_token(site.webview);
    if (command.runs_on == Command::Thread::main) {
        reply(run_guarded(command, routed->invocation, runtime));
        return;
    }
    // Both the result road and the page-gone road post the answer to the main thread, so the page
    // hears back there whichever thread finished.
    auto answer_on_main = [&runtime](auto& reply, CommandResult result) {
        runtime.backend().post_to_main(
            [reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); });
    };
    // One heap record for both roads of the job: `held` stays valid while the job lives.
    struct Pending {
        Invocation invocation;
        decltype(reply) answer;
    };
    auto pending = std::make_unique<Pending>(Pending{std::move(routed->invocation), std::move(reply)});
    // Taken before `pending` is moved into the job lambda, which then owns the record; the raw
    // pointer lets the page-gone callback reach the same answer.
    Pending* held = pending.get();
    std::stop_token page = held->invocation.cancel;
    runtime.workers().submit(WorkerJob{
        std::move(page),
        [&runtime, &command, answer_on_main, pending = std::move(pending)](std::stop_token cancel) mutable {
            // The command sees the token the pool hands the job, not the page token copied in at
            // submission.
            pending->invocation.cancel = std::move(cancel);
            CommandResult result;
            try {
                result = run_guarded(command, pending->invocation, runtime);
            } catch (const FatalStop&) {
                // A fatal stop ends the whole process, not just this worker.
                end_after_fatal_stop();
            }
            answer_on_main(pending->answer, std::move(result));
        },
        [held, answer_on_main]() { answer_on_main(held->answer, std::unexpected(std::string(page_gone_text))); },
    });
}

}  // namespace tenon
