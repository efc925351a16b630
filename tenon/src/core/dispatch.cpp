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

// A worker runs a main-thread command through on_main, so that its arguments are decoded and
// freed on the worker.
[[nodiscard]] CommandResult run_guarded(const Command& command, const Invocation& invocation, Runtime& runtime) {
    try {
        if (command.runs_on == Command::Thread::main && !runtime.backend().on_main_thread()) {
            return runtime.on_main([&] { return command.run(invocation, runtime); });
        }
        return command.run(invocation, runtime);
    } catch (const std::exception& error) {
        return std::unexpected("command " + invocation.command + " failed: " + error.what());
    }
}

// Error texts echo what the page sent; nothing it sent may reach them unprintable.
[[nodiscard]] AnswerText printable(AnswerText text) {
    if (!text) text = std::unexpected(escape_unprintable(text.error()));
    return text;
}

[[nodiscard]] AnswerText decode_and_run(const Command& command, Invocation& invocation, const ArgumentsText& args,
                          Runtime& runtime) {
    auto decoded = decode_arguments(args.view());
    if (!decoded) return printable(std::unexpected(std::move(decoded.error())));
    invocation.args = std::move(*decoded);
    CommandResult result = run_guarded(command, invocation, runtime);
    return printable(result ? answer_text(*result) : std::unexpected(std::move(result.error())));
}

}  // namespace

std::expected<RoutedCall, std::string> route_call(std::string_view command, const CallSite& site,
                                                  const AccessCheck& access, const CommandRegistry& commands) {
    std::vector<std::optional<std::uint64_t>> scope_ids;
    if (access.held_to_grants(command, site.origin)) {
        auto decision = access.decide({command, site.window, site.webview, site.origin});
        if (!decision) return std::unexpected(std::move(decision.error().message));
        for (const CommandGrant* grant : decision->grants) scope_ids.push_back(grant->scope_id);
    }

    std::string_view name = command;
    // The application registers no commands of its own, so a name without the prefix has none.
    if (!name.starts_with(plugin_prefix)) return std::unexpected(not_found(name));
    name.remove_prefix(plugin_prefix.size());
    auto bar = name.find('|');
    if (bar == std::string_view::npos) return std::unexpected(not_found(command));
    std::string_view group_name = name.substr(0, bar);
    std::string_view command_name = name.substr(bar + 1);

    const CommandGroup* group = commands.find(group_name);
    if (group == nullptr) return std::unexpected(not_found(command_name));
    auto found = group->commands.find(std::string(command_name));
    if (found == group->commands.end() || found->second.run == nullptr) {
        return std::unexpected(not_found(command_name));
    }
    return RoutedCall{&found->second, std::string(command_name), std::move(scope_ids)};
}

bool answered_at_once(const RoutedCall& routed, std::size_t argument_bytes) {
    return routed.command->runs_on == Command::Thread::main && argument_bytes <= inline_argument_bytes;
}

void dispatch_call(Runtime& runtime, RoutedCall routed, ArgumentsText args, const CallSite& site, Answer answer) {
    const Command& command = *routed.command;
    Invocation invocation{std::move(routed.name), nlohmann::json(), site.window, site.webview,
                          std::move(routed.scope_ids), runtime.page_token(site.webview), site.document};
    if (answered_at_once(routed, args.size())) {
        answer(decode_and_run(command, invocation, args, runtime));
        return;
    }

    auto answer_on_main = [&runtime](Answer& answer, AnswerText text) {
        runtime.backend().post_to_main(
            [answer = std::move(answer), text = std::move(text)]() mutable { answer(std::move(text)); });
    };
    // One heap record for both ways the job can end: `held` stays valid while the job lives.
    struct Queued {
        Invocation invocation;
        ArgumentsText args;
        Answer answer;
    };
    auto queued = std::make_unique<Queued>(Queued{std::move(invocation), std::move(args), std::move(answer)});
    Queued* held = queued.get();
    std::stop_token page = held->invocation.cancel;
    runtime.workers().submit(WorkerJob{
        std::move(page),
        [&runtime, &command, answer_on_main, queued = std::move(queued)](std::stop_token cancel) mutable {
            queued->invocation.cancel = std::move(cancel);
            AnswerText text;
            try {
                text = decode_and_run(command, queued->invocation, queued->args, runtime);
            } catch (const FatalStop&) {
                // A fatal stop ends the whole process, not just this worker.
                end_after_fatal_stop();
            }
            // The decoded arguments go here, on the worker.
            queued->invocation.args = nullptr;
            answer_on_main(queued->answer, std::move(text));
        },
        [held, answer_on_main]() { answer_on_main(held->answer, std::unexpected(std::string(page_gone_text))); },
    });
}

}  // namespace tenon
