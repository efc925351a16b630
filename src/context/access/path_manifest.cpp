/*
 * Path command group: eight commands, sixteen entries, and a default group that allows all eight.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory",
};

// Lists all eight again; "is_absolute" becomes the last member, "allow-is-absolute".
constexpr std::string_view default_commands[] = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
    "is_absolute",
};

}  // namespace

tenon::PluginPermissionList path_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
