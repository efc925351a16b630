/*
 * Packaging settings with the five icon files and the shell's default rpm, macOS and iOS sections;
 * every other field keeps its member default.
 */
#include "context/bundle.hpp"

#include <string>
#include <vector>
#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view icon_paths[] = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico",
};

}  // namespace

tenon::BundleSpec bundle_spec() {
    tenon::BundleSpec bundle;
    // Copied into owned strings; the paths are relative and keep the order listed.
    bundle.icon_paths = std::vector<std::string>(std::begin(icon_paths), std::end(icon_paths));
    bundle.linux.rpm = tenon::default_rpm_bundle();
    bundle.macos = tenon::default_macos_bundle();
    bundle.ios = tenon::default_ios_bundle();
    return bundle;
}

}  // namespace quorvanell
