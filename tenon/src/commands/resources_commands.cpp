#include "commands/resources_commands.hpp"

#include "commands/arguments.hpp"
#include "core/resource_table.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

[[nodiscard]] CommandResult close(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    if (auto closed = runtime.resources().close(rid); !closed) return std::unexpected(closed.error());
    return nullptr;
}

}  // namespace

CommandGroup resources_commands() { return {"resources", {{"close", {Command::Thread::main, close}}}}; }

}  // namespace tenon
