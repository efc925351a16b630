/*
 * Builds default RPM, macOS and iOS bundle settings; each function fills only the fields shown and
 * leaves every other field at its type's default.
 */
#include "tenon/bundle_spec.hpp"

namespace tenon {

RpmBundle default_rpm_bundle() {
    RpmBundle rpm;
    rpm.release = "1";
    rpm.epoch = 0;
    return rpm;
}

MacosBundle default_macos_bundle() {
    MacosBundle macos;
    macos.minimum_system_version = "10.13";
    macos.dmg.window_size = {.width = 660, .height = 400};
    macos.dmg.app_position = {.x = 180, .y = 170};
    macos.dmg.application_folder_position = {.x = 480, .y = 170};
    return macos;
}

IosBundle default_ios_bundle() {
    IosBundle ios;
    ios.minimum_system_version = "14.0";
    return ios;
}

}  // namespace tenon
