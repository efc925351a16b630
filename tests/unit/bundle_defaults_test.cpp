/*
 * Checks the packaging defaults the shell supplies for the RPM, macOS and iOS sections. It also
 * checks that each section's file map takes the next hash keys from a shared counter, in the order
 * the sections are built.
 */
#include "tenon/bundle_spec.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BundleDefaults, HoldTheShellsPackagingValues) {
    const auto rpm = tenon::default_rpm_bundle();
    EXPECT_EQ(rpm.release, "1");
    EXPECT_EQ(rpm.epoch, 0u);
    EXPECT_TRUE(rpm.files.empty());
    EXPECT_FALSE(rpm.depends.has_value());

    const auto macos = tenon::default_macos_bundle();
    EXPECT_EQ(macos.minimum_system_version, "10.13");
    EXPECT_EQ(macos.dmg.window_size, (tenon::DiskImageSize{660, 400}));
    EXPECT_EQ(macos.dmg.app_position, (tenon::DiskImagePosition{180, 170}));
    EXPECT_EQ(macos.dmg.application_folder_position, (tenon::DiskImagePosition{480, 170}));
    EXPECT_FALSE(macos.dmg.background.has_value());

    EXPECT_EQ(tenon::default_ios_bundle().minimum_system_version, "14.0");
}

TEST(BundleDefaults, EachSectionsFileMapTakesTheNextKeys) {
    const tenon::HashKeys before = tenon::next_hash_keys();
    const auto rpm = tenon::default_rpm_bundle();
    const tenon::LinuxBundles linux;
    // next_hash_keys advances a shared counter, so default_rpm_bundle takes k0+1 and the
    // LinuxBundles members take k0+2 to k0+4 in appimage, deb, rpm order. Any other construction
    // between these lines would shift every expected value.
    EXPECT_EQ(rpm.files.hash_function().keys.k0, before.k0 + 1);
    EXPECT_EQ(linux.appimage.files.hash_function().keys.k0, before.k0 + 2);
    EXPECT_EQ(linux.deb.files.hash_function().keys.k0, before.k0 + 3);
    EXPECT_EQ(linux.rpm.files.hash_function().keys.k0, before.k0 + 4);
}

}  // namespace
