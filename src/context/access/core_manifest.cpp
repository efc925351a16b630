#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

// No commands of its own: it gathers the default groups that the grant table follows from.
constexpr std::string_view default_members[] = {
    "core:path:default", "core:event:default", "core:window:default",
    "core:webview:default", "core:app:default", "core:image:default",
    "core:resources:default", "core:menu:default", "core:tray:default",
};

}  // namespace

tenon::PluginPermissionList core_manifest() { return manifest_from({}, default_members); }

}  // namespace quorvanell
