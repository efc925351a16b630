/*
 * Describes the single log command as a permission manifest with allow-log and deny-log entries,
 * and allow-log in its default group.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "log",
};

constexpr std::string_view default_commands[] = {
    "log",
};

}  // namespace

tenon::PluginPermissionList log_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
