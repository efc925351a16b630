/*
 * Plain value types that describe how the application is packaged for each platform: BundleSpec
 * holds a shared part and one section per platform, and each section is a struct of optional
 * fields and defaults. Every type compares member by member through a defaulted ==, so BundleSpec
 * equality needs every nested field, including the HashMap of package files, to compare. The three
 * default_ functions supply section defaults that differ from the member defaults, such as the
 * macOS disk image layout.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tenon/hash_map.hpp"

namespace tenon {

// How a Windows installer provides the web engine. Only `FixedRuntime` points the engine at a
// folder of the application's own.
struct DownloadBootstrapper {
    // Defaults to true in each of the three installer modes.
    bool silent = true;
    bool operator==(const DownloadBootstrapper&) const = default;
};
struct EmbedBootstrapper {
    bool silent = true;
    bool operator==(const EmbedBootstrapper&) const = default;
};
struct OfflineInstaller {
    bool silent = true;
    bool operator==(const OfflineInstaller&) const = default;
};
// Holds only the folder, with no silent flag, unlike the three installer modes.
struct FixedRuntime {
    std::filesystem::path path;
    bool operator==(const FixedRuntime&) const = default;
};
struct SkipWebEngineInstall {
    bool operator==(const SkipWebEngineInstall&) const = default;
};
using WebEngineInstallMode = std::variant<DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller,
                                          FixedRuntime, SkipWebEngineInstall>;

struct WindowsBundle {
    std::optional<std::string> digest_algorithm;
    std::optional<std::string> certificate_thumbprint;
    std::optional<std::string> timestamp_url;
    bool tsp = false;
    // Without a setting, the install mode is the download bootstrapper with silent set to true.
    WebEngineInstallMode webview_install_mode = DownloadBootstrapper{};
    bool allow_downgrades = true;
    std::optional<std::string> sign_command;
    bool operator==(const WindowsBundle&) const = default;
};

// Files to place into a Linux package: destination -> source.
using PackageFiles = HashMap<std::string, std::string>;

struct DebBundle {
    std::optional<std::vector<std::string>> depends;
    std::optional<std::string> section;
    std::optional<std::string> priority;
    PackageFiles files;
    std::optional<std::string> desktop_template;
    bool operator==(const DebBundle&) const = default;
};

struct RpmBundle {
    std::optional<std::vector<std::string>> depends;
    // Release text "1" and epoch 0 unless changed; default_rpm_bundle also yields release "1".
    std::string release = "1";
    std::uint32_t epoch = 0;
    PackageFiles files;
    std::optional<std::string> desktop_template;
    bool operator==(const RpmBundle&) const = default;
};

struct AppImageBundle {
    bool bundle_media_framework = false;
    PackageFiles files;
    bool operator==(const AppImageBundle&) const = default;
};

struct LinuxBundles {
    AppImageBundle appimage;
    DebBundle deb;
    RpmBundle rpm;
    bool operator==(const LinuxBundles&) const = default;
};

struct DiskImagePosition {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool operator==(const DiskImagePosition&) const = default;
};
struct DiskImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const DiskImageSize&) const = default;
};
struct DiskImage {
    std::optional<std::filesystem::path> background;
    // Member defaults are all zero; the non-zero layout comes from default_macos_bundle.
    DiskImageSize window_size;
    DiskImagePosition app_position;
    DiskImagePosition application_folder_position;
    bool operator==(const DiskImage&) const = default;
};

struct MacosBundle {
    std::optional<std::vector<std::string>> frameworks;
    std::optional<std::string> minimum_system_version;
    std::optional<std::string> signing_identity;
    DiskImage dmg;
    bool operator==(const MacosBundle&) const = default;
};

struct IosBundle {
    std::optional<std::string> development_team;
    // Unlike the macOS version, this is required text; it stays empty unless default_ios_bundle
    // fills it.
    std::string minimum_system_version;
    bool operator==(const IosBundle&) const = default;
};

struct AndroidBundle {
    // The Android minimum SDK level defaults to 24; version_code stays unset.
    std::uint32_t min_sdk_version = 24;
    std::optional<std::uint32_t> version_code;
    bool operator==(const AndroidBundle&) const = default;
};

// Packaging settings.
struct BundleSpec {
    // Off by default; bundle_spec leaves it off.
    bool active = false;
    std::optional<std::vector<std::string>> targets;
    std::optional<std::string> publisher;
    std::optional<std::string> homepage;
    // The only list here that is not optional; an empty vector means no icons.
    std::vector<std::string> icon_paths;
    std::optional<std::vector<std::string>> resources;
    std::optional<std::string> copyright;
    std::optional<std::string> category;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
    std::optional<std::vector<std::string>> external_binaries;
    WindowsBundle windows;
    // default_rpm_bundle replaces only the rpm part; appimage and deb keep their member defaults.
    LinuxBundles linux;
    MacosBundle macos;
    IosBundle ios;
    AndroidBundle android;
    bool operator==(const BundleSpec&) const = default;
};

RpmBundle default_rpm_bundle();      // release "1"
MacosBundle default_macos_bundle();  // 10.13; disk image 660 x 400, icons at (180,170), (480,170)
IosBundle default_ios_bundle();      // 14.0

}  // namespace tenon
