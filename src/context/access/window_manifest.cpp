/*
 * Window command group: 78 commands, so 156 allow and deny entries, and a default group of 28. The
 * group holds commands that read state, like "inner_size", "title" or "available_monitors", plus
 * "internal_toggle_maximize"; no "set_" command is in it, and no command that creates, shows,
 * hides or closes a window.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

// Sorted by name; a two-word name like "set_size" becomes "allow-set-size" and "deny-set-size".
constexpr std::string_view commands[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable",
    "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
    "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints",
    "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
    "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme",
    "title", "toggle_maximize", "unmaximize", "unminimize",
};

// "toggle_maximize" stays outside this group while "internal_toggle_maximize" is in it; the order
// here is the member order, starting with "allow-get-all-windows".
constexpr std::string_view default_commands[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
    "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
    "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled",
    "title", "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors",
    "cursor_position", "theme", "is_always_on_top", "activity_name", "scene_identifier",
    "internal_toggle_maximize",
};

}  // namespace

tenon::PluginPermissionList window_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
