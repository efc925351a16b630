/*
 * Assembles the application's ShellContext from the config, the boxed asset table, the package
 * identity, the default window icon and an access check over the eleven manifests.
 */
#include "context/build_shell_context.hpp"

#include <utility>

#include "context/access/grant_table.hpp"
#include "context/access/manifests.hpp"
#include "context/default_icon.hpp"
#include "context/package_identity.hpp"
#include "context/shell_config.hpp"

namespace quorvanell {

tenon::ShellContext build_shell_context(tenon::AssetTable assets) {
    tenon::ShellConfig config = shell_config();
    std::unique_ptr<tenon::Assets> boxed_assets = tenon::box_asset_table(std::move(assets));
    tenon::PackageIdentity package = package_identity();

    tenon::OrderedMap<tenon::PluginPermissionList> manifests = permission_manifests();
    // grant_table reads `manifests` here, so it must run before they are moved into
    // new_access_check below. Denials and scopes stay empty, and a false check_app_commands leaves
    // the application's own commands from the local origin outside the grant table.
    tenon::AccessRules rules{
        .grants = grant_table(manifests),
        .denied_commands = {},
        .command_scopes = {},
        .global_scopes = {},
        .check_app_commands = false,
    };
    tenon::AccessCheck access = tenon::new_access_check(std::move(manifests), std::move(rules));

    return {
        .config = std::move(config),
        .assets = std::move(boxed_assets),
        .default_window_icon = default_icon_image(),
        .app_icon = std::nullopt,
        .package = std::move(package),
        .access = std::move(access),
        .global_api_scripts = std::nullopt,
    };
}

}  // namespace quorvanell
