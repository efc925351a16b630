#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/backend.hpp"

namespace tenon {

// "CmdOrCtrl+Shift+K", "Alt+F4", "Ctrl+Plus": modifiers and one key joined by "+", in any
// case. "CmdOrCtrl" is Ctrl here, as it is wherever there is no Command key; "Cmd", "Super"
// and "Meta" are the Super key.
[[nodiscard]] std::expected<MenuAccelerator, std::string> parse_accelerator(std::string_view text);

}  // namespace tenon
