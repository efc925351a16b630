/*
 * Pairs each manifest key with the function that builds that manifest, then runs every builder
 * into one keyed map for the access check. Each call to permission_manifests builds all eleven
 * anew.
 */
#include "context/access/manifests.hpp"

#include <string>
#include <string_view>

namespace quorvanell {
namespace {

struct ManifestSource {
    std::string_view key;
    tenon::PluginPermissionList (*build)();
};

// Keys here are what group references name before their group, so "core:window" is the manifest
// that "core:window:default" points into; entries are inserted in this order.
constexpr ManifestSource manifest_sources[] = {
    {"core", core_manifest},
    {"core:app", app_manifest},
    {"core:event", event_manifest},
    {"core:image", image_manifest},
    {"core:menu", menu_manifest},
    {"core:path", path_manifest},
    {"core:resources", resources_manifest},
    {"core:tray", tray_manifest},
    {"core:webview", webview_manifest},
    {"core:window", window_manifest},
    {"log", log_manifest},
};

}  // namespace

tenon::OrderedMap<tenon::PluginPermissionList> permission_manifests() {
    tenon::OrderedMap<tenon::PluginPermissionList> manifests;
    for (const ManifestSource& source : manifest_sources) {
        std::string key(source.key);
        tenon::ordered_map_insert(manifests, std::move(key), source.build());
    }
    return manifests;
}

}  // namespace quorvanell
