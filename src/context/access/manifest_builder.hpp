#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tenon/access_table.hpp"

namespace quorvanell {

// "allow-" or "deny-" followed by the command with every "_" turned into "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

// One manifest from its command list and the commands its default group allows: an allow and a
// deny entry per command; the group's members are the allow entries of `default_commands`, in the
// order given.
tenon::PluginPermissionList manifest_from(std::span<const std::string_view> commands,
                                          std::span<const std::string_view> default_commands);

// A manifest without commands whose default group only names other manifests' groups
// ("core:window:default"), as given.
tenon::PluginPermissionList gathering_manifest_from(std::span<const std::string_view> group_references);

}  // namespace quorvanell
