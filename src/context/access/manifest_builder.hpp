#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tenon/access_table.hpp"

namespace quorvanell {

// "allow-" or "deny-" followed by the command with every "_" turned into "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

// One manifest from its command list and its default group's members: an allow and a deny entry
// per command, the members kept in the order given.
tenon::PluginPermissionList manifest_from(std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_members);

}  // namespace quorvanell
