/*
 * Resources command group with the single command "close": entries "allow-close" and "deny-close",
 * and a default group of "allow-close".
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "close",
};

constexpr std::string_view default_commands[] = {
    "close",
};

}  // namespace

tenon::PluginPermissionList resources_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
