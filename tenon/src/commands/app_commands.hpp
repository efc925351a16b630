#pragma once

#include <optional>
#include <string_view>

#include "core/command_group.hpp"

namespace tenon {

inline constexpr std::string_view tenon_version = "0.1.0";

// What the application and the shell under it are called, their versions and packaging, and
// listeners for events sent to the application as a whole.
CommandGroup app_commands();

// How the running program was packaged, from what the packaging leaves behind: "appimage"
// when an AppImage runtime started it; absent when nothing says (a build tree, say).
std::optional<std::string_view> detect_bundle_type();

}  // namespace tenon
