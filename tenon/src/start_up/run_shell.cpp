// The shell as an application links it: the one place that knows both the platform's backend
// and the built-in command groups, so that neither the core nor a backend needs the other.

#include "commands/builtin_groups.hpp"
#include "core/run_shell_over.hpp"
#include "tenon/shell.hpp"

namespace tenon {

std::expected<void, ShellError> run_shell(ShellBuilder builder, ShellContext context) {
    CommandRegistry commands;
    register_builtin_groups(commands);
    return run_shell_over(std::move(builder), std::move(context), make_backend, std::move(commands));
}

}  // namespace tenon
