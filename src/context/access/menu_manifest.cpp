/*
 * Menu command group: 22 commands, each turned by manifest_from into an allow and a deny entry, 44
 * entries in all, and a default group that allows all 22.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

// Underscores become dashes in identifiers, so "remove_at" yields "allow-remove-at" and
// "deny-remove-at".
constexpr std::string_view commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
    "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text",
};

// The same 22 names as above in another order; this order is the order of the default group's
// members.
constexpr std::string_view default_commands[] = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
    "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
    "is_checked", "set_checked", "set_icon",
};

}  // namespace

tenon::PluginPermissionList menu_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
