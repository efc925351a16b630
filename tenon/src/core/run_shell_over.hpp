#pragma once

#include <expected>
#include <memory>

#include "core/backend.hpp"
#include "core/command_registry.hpp"
#include "tenon/shell.hpp"

namespace tenon {

using BackendMaker = std::unique_ptr<Backend> (*)();

// The shell's start-up order, the same on every platform, over the backend that `make_backend`
// returns and the command groups the pages may reach; run_shell is this with the platform's
// backend and the built-in groups.
[[nodiscard]] std::expected<void, ShellError> run_shell_over(ShellBuilder builder, ShellContext context,
                                                             BackendMaker make_backend, CommandRegistry commands);

}  // namespace tenon
