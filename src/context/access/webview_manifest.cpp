/*
 * Webview command group: eighteen commands, 36 entries, and a default group of only four allow
 * entries.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size",
};

// Three readers and the devtools toggle; the other fourteen commands, such as "create_webview" and
// "webview_close", have entries but are not members of this group.
constexpr std::string_view default_commands[] = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools",
};

}  // namespace

tenon::PluginPermissionList webview_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
