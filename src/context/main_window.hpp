#pragma once

#include "tenon/window_spec.hpp"

namespace quorvanell {

// The application's one window: the shell's default window with the product's title and a
// fixed user agent.
tenon::WindowSpec main_window();

}  // namespace quorvanell
