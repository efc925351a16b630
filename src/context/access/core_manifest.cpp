#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

// No commands of its own: it gathers the default groups that the grant table follows from.
constexpr std::string_view group_references[] = {
    "core:path:default", "core:event:default", "core:window:default",
    "core:webview:default", "core:app:default", "core:image:default",
    "core:resources:default", "core:menu:default", "core:tray:default",
};

}  // namespace

tenon::PluginPermissionList core_manifest() { return gathering_manifest_from(group_references); }

}  // namespace quorvanell
