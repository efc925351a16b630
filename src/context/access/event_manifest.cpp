/*
 * Describes the four event commands as a permission manifest with allow and deny entries for each,
 * whose default group allows all four.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "emit", "emit_to", "listen", "unlisten",
};

constexpr std::string_view default_commands[] = {
    "listen", "unlisten", "emit", "emit_to",
};

}  // namespace

tenon::PluginPermissionList event_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
