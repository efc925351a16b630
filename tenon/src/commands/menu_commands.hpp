#pragma once

#include "core/command_group.hpp"

namespace tenon {

// "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
// "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
// "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
// "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon".
CommandGroup menu_commands();

// The event that an activated menu item sends to the pages, with {id}.
inline constexpr std::string_view menu_event = "tenon://menu";

}  // namespace tenon
