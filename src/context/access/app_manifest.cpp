/*
 * Describes the app commands as a permission manifest: every command gets allow and deny entries,
 * and the default group allows the listed subset.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers",
    "identifier", "name", "register_listener", "remove_data_store", "remove_listener",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "tenon_version", "version",
};

// Only these eight are allowed by default; commands such as app_hide stay out of the default
// group.
constexpr std::string_view default_commands[] = {
    "version", "name", "tenon_version", "identifier", "bundle_type", "register_listener",
    "remove_listener", "supports_multiple_windows",
};

}  // namespace

tenon::PluginPermissionList app_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
