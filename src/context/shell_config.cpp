/*
 * Builds the ShellConfig: product name and version from the same build macros that
 * package_identity reads, a fixed bundle identifier, one main window, the studio's URLs and the
 * packaging settings.
 */
#include "context/shell_config.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/build_locations.hpp"
#include "context/bundle.hpp"
#include "context/main_window.hpp"

namespace quorvanell {
namespace {

constexpr std::string_view bundle_identifier = "com.quorvanell.studio";

// Wraps the one window in a list; security stays at its defaults, there is no tray and the three
// flags are off.
tenon::AppSection app_section(tenon::WindowSpec window) {
    std::vector<tenon::WindowSpec> windows;
    windows.reserve(1);
    windows.push_back(std::move(window));
    return {
        .windows = std::move(windows),
        .security = {},
        .tray = std::nullopt,
        .macos_private_api = false,
        .with_global_tenon = false,
        .enable_gtk_app_id = false,
    };
}

}  // namespace

tenon::ShellConfig shell_config() {
    std::string product_name = QUORVANELL_PRODUCT_NAME;
    std::string version = QUORVANELL_VERSION;
    std::string identifier(bundle_identifier);
    tenon::AppSection app = app_section(main_window());
    // May stop the program if the build's endpoint does not form a URL.
    tenon::BuildLocations build = build_locations(studio_endpoint());
    tenon::BundleSpec bundle = bundle_spec();
    // Schema and main binary name stay unset, and no plugin settings are given.
    return {
        .schema = std::nullopt,
        .product_name = std::move(product_name),
        .main_binary_name = std::nullopt,
        .version = std::move(version),
        .identifier = std::move(identifier),
        .app = std::move(app),
        .build = std::move(build),
        .bundle = std::move(bundle),
        .plugins = {},
    };
}

}  // namespace quorvanell
