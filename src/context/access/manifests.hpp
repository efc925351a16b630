#pragma once

#include "tenon/access_table.hpp"

namespace quorvanell {

// The permission manifests of the shell's command groups, one file each.
tenon::PluginPermissionList core_manifest();
tenon::PluginPermissionList app_manifest();
tenon::PluginPermissionList event_manifest();
tenon::PluginPermissionList image_manifest();
tenon::PluginPermissionList menu_manifest();
tenon::PluginPermissionList path_manifest();
tenon::PluginPermissionList resources_manifest();
tenon::PluginPermissionList tray_manifest();
tenon::PluginPermissionList webview_manifest();
tenon::PluginPermissionList window_manifest();
tenon::PluginPermissionList log_manifest();

// All eleven, by manifest key.
tenon::OrderedMap<tenon::PluginPermissionList> permission_manifests();

}  // namespace quorvanell
