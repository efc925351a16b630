/*
 * Holds the parsed configuration as plain values: the application section gathers the window list,
 * the security settings and an optional tray, beside build locations, bundle settings and
 * per-group plugin settings.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tenon/build_locations.hpp"
#include "tenon/bundle_spec.hpp"
#include "tenon/hash_map.hpp"
#include "tenon/security_spec.hpp"
#include "tenon/window_spec.hpp"

namespace tenon {

struct TraySpec {
    std::optional<std::string> id;
    std::filesystem::path icon_path;
    bool icon_as_template = false;
    bool show_menu_on_left_click = true;
    std::optional<std::string> title;
    std::optional<std::string> tooltip;
    bool operator==(const TraySpec&) const = default;
};

// The application section of the configuration.
struct AppSection {
    std::vector<WindowSpec> windows;
    SecuritySpec security;
    std::optional<TraySpec> tray;
    bool macos_private_api = false;
    bool with_global_tenon = false;
    bool enable_gtk_app_id = false;
    bool operator==(const AppSection&) const = default;
};

struct ShellConfig {
    std::optional<std::string> schema;
    std::optional<std::string> product_name;
    std::optional<std::string> main_binary_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSection app;
    BuildLocations build;
    BundleSpec bundle;
    // The keyed hash map lets a group's settings be looked up with a std::string_view, and its
    // iteration order follows the map's randomly drawn keys, so it can differ between runs.
    HashMap<std::string, nlohmann::json> plugins;  // command group -> its settings
};

}  // namespace tenon
