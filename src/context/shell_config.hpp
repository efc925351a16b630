#pragma once

#include "tenon/shell_config.hpp"

namespace quorvanell {

// The product's identity, its one window, where the page comes from and how it is packaged.
tenon::ShellConfig shell_config();

}  // namespace quorvanell
