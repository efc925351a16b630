#include "commands/resources_commands.hpp"

#include "commands/arguments.hpp"
#include "commands/menu_model.hpp"
#include "core/resource_table.hpp"
#include "core/runtime.hpp"

namespace tenon {
namespace {

[[nodiscard]] CommandResult close(const Invocation& invocation, Runtime& runtime) {
    Arguments args(invocation.args);
    const auto rid = args.integer<ResourceId>("rid");
    if (args.failed()) return arguments_error(args);
    // A menu node leaves the counts of the menus that hold it; anything else just goes.
    ResourceTable& table = runtime.resources();
    auto closed = table.holds<MenuNode>(rid) ? close_menu_node(table, rid) : table.close(rid);
    if (!closed) return std::unexpected(closed.error());
    return nullptr;
}

}  // namespace

CommandGroup resources_commands() { return {"resources", {{"close", {Command::Thread::main, close}}}}; }

}  // namespace tenon
