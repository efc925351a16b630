#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "tenon/access_check.hpp"
#include "tenon/assets.hpp"
#include "tenon/icon_image.hpp"
#include "tenon/package_identity.hpp"
#include "tenon/shell_config.hpp"

namespace tenon {

// Everything the shell needs to start, built once and moved to the shell.
struct ShellContext {
    ShellConfig config;
    std::unique_ptr<Assets> assets;
    std::optional<IconImage> default_window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon;
    PackageIdentity package;
    AccessCheck access;
    std::optional<std::vector<std::string_view>> global_api_scripts;
};

}  // namespace tenon
