#pragma once

#include "tenon/assets.hpp"
#include "tenon/shell_context.hpp"

namespace quorvanell {

// Every fact about the application, built from constants. A built-in literal that fails to
// parse is a fatal stop.
tenon::ShellContext build_shell_context(tenon::AssetTable assets);

}  // namespace quorvanell
