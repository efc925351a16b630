/*
 * Tray command group: twelve commands, each with an allow and a deny entry, and a default group
 * that allows all twelve.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible",
};

// The order of the group's members; "set_show_menu_on_left_click" comes last as
// "allow-set-show-menu-on-left-click".
constexpr std::string_view default_commands[] = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
    "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
    "set_show_menu_on_left_click",
};

}  // namespace

tenon::PluginPermissionList tray_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
