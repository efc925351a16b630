/*
 * Checks the shell context that build_shell_context produces for the application: its single
 * window spec, product name and version, and security and tray defaults. It also checks the
 * frontend and development URLs built from the studio endpoint, the icon paths, the packaging
 * sections and the package identity. The remaining checks cover the embedded default window icon,
 * the asset source and the access table. ShellContextTest builds a fresh context for each test, so
 * a test may change it. The BuildLocations tests call build_locations directly, including the case
 * where an unparsable endpoint stops the build with a FatalStop and a one-line report on stderr.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/access/manifests.hpp"
#include "context/build_locations.hpp"
#include "context/build_shell_context.hpp"
#include "context/unwrap.hpp"
#include "quorvanell/default_window_icon.hpp"
#include "tenon/fatal.hpp"

namespace {

using testing::ElementsAre;

class ShellContextTest : public testing::Test {
protected:
    // Built anew for each test by the fixture, so a change made in one test never reaches another.
    tenon::ShellContext context = quorvanell::build_shell_context({});
};

// The main window as its table gives it, every field spelled out rather than taken from the
// record's initialisers.
tenon::WindowSpec expected_main_window() {
    tenon::WindowSpec w;
    w.label = "main";
    w.create = true;
    w.url = tenon::AppPath{"index.html"};
    w.userAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
        "Safari/537.36";
    w.dragDropEnabled = true;
    w.center = false;
    w.x = std::nullopt;
    w.y = std::nullopt;
    w.width = 800.0;
    w.height = 600.0;
    w.minWidth = std::nullopt;
    w.minHeight = std::nullopt;
    w.maxWidth = std::nullopt;
    w.maxHeight = std::nullopt;
    w.preventOverflow = std::nullopt;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.title = "Quorvanell";
    w.fullscreen = false;
    w.focus = true;
    w.focusable = true;
    w.transparent = false;
    w.maximized = false;
    w.visible = true;
    w.decorations = true;
    w.alwaysOnBottom = false;
    w.alwaysOnTop = false;
    w.visibleOnAllWorkspaces = false;
    w.contentProtected = false;
    w.skipTaskbar = false;
    w.windowClassname = std::nullopt;
    w.theme = std::nullopt;
    w.titleBarStyle = tenon::TitleBarStyle::visible;
    w.trafficLightPosition = std::nullopt;
    w.hiddenTitle = false;
    w.acceptFirstMouse = false;
    w.tabbingIdentifier = std::nullopt;
    w.additionalBrowserArgs = std::nullopt;
    w.shadow = true;
    w.windowEffects = std::nullopt;
    w.incognito = false;
    w.parent = std::nullopt;
    w.proxyUrl = std::nullopt;
    w.zoomHotkeysEnabled = false;
    w.browserExtensionsEnabled = false;
    w.useHttpsScheme = false;
    w.devtools = std::nullopt;
    w.backgroundColor = std::nullopt;
    w.backgroundThrottling = std::nullopt;
    w.javascriptDisabled = false;
    w.allowLinkPreview = true;
    w.disableInputAccessoryView = false;
    w.dataDirectory = std::nullopt;
    w.dataStoreIdentifier = std::nullopt;
    w.scrollBarStyle = tenon::ScrollBarStyle::default_style;
    w.activityName = std::nullopt;
    w.createdByActivityName = std::nullopt;
    w.requestedBySceneIdentifier = std::nullopt;
    w.generalAutofillEnabled = true;
    return w;
}

TEST_F(ShellContextTest, HoldsOneWindowWithTheValuesOfItsTable) {
    ASSERT_EQ(context.config.app.windows.size(), 1u);
    const tenon::WindowSpec& window = context.config.app.windows.front();
    // The whole record is compared first, then the lengths separately, so a difference in
    // invisible characters shows as a count.
    EXPECT_EQ(window, expected_main_window());
    EXPECT_EQ(window.title.size(), 10u);
    ASSERT_TRUE(window.userAgent.has_value());
    EXPECT_EQ(window.userAgent->size(), 111u);
    // Searching from the last character checks only that one character, so the user agent must not
    // end in a space or a line break.
    EXPECT_EQ(window.userAgent->find_first_of(" \r\n", window.userAgent->size() - 1), std::string::npos);
}

// Differs from the shell's own default window in the title and the user agent only.
TEST_F(ShellContextTest, MainWindowKeepsTheShellDefaultsButTitleAndUserAgent) {
    // A copy is taken, so the fixture's context stays as built. The title takes the default spec's
    // value and the user agent is cleared, after which every other field must equal the default.
    tenon::WindowSpec window = context.config.app.windows.front();
    window.title = tenon::WindowSpec{}.title;
    window.userAgent.reset();
    EXPECT_EQ(window, tenon::WindowSpec{});
}

TEST_F(ShellContextTest, NamesTheProductAndItsVersion) {
    const tenon::ShellConfig& config = context.config;
    EXPECT_FALSE(config.schema.has_value());
    EXPECT_EQ(config.product_name, "quorvanell-studio");
    EXPECT_FALSE(config.main_binary_name.has_value());
    EXPECT_EQ(config.version, "1.0.7");
    EXPECT_EQ(config.identifier, "com.quorvanell.studio");
}

TEST_F(ShellContextTest, KeepsSecurityTrayAndSwitchesAtTheirDefaults) {
    const tenon::AppSection& app = context.config.app;
    EXPECT_FALSE(app.security.csp.has_value());
    EXPECT_FALSE(app.security.dev_csp.has_value());
    EXPECT_FALSE(app.security.freeze_prototype);
    // The exemption is a variant, so comparing with a constructed false checks both the
    // alternative held and its value.
    EXPECT_EQ(app.security.csp_modification_exemption, (std::variant<bool, std::vector<std::string>>(false)));
    EXPECT_EQ(app.security.asset_protocol, tenon::AssetProtocol{});
    EXPECT_TRUE(std::holds_alternative<tenon::PlainPattern>(app.security.pattern));
    EXPECT_TRUE(app.security.capabilities.empty());
    EXPECT_FALSE(app.security.headers.has_value());
    EXPECT_FALSE(app.tray.has_value());
    EXPECT_FALSE(app.macos_private_api);
    EXPECT_FALSE(app.with_global_tenon);
    EXPECT_FALSE(app.enable_gtk_app_id);
}

TEST_F(ShellContextTest, LoadsTheStudioEndpointsRootPageWithTheQueryV3) {
    const tenon::BuildLocations& build = context.config.build;
    // The locations must equal what build_locations makes from the same endpoint; the rest of the
    // test checks their shape.
    EXPECT_EQ(build, quorvanell::build_locations(quorvanell::studio_endpoint()));
    ASSERT_TRUE(build.development_url.has_value());
    ASSERT_TRUE(build.frontend_location.has_value());
    // frontend_location is a variant, and get_if returns null unless it holds a Url.
    const tenon::Url* frontend = std::get_if<tenon::Url>(&*build.frontend_location);
    ASSERT_NE(frontend, nullptr);
    const tenon::Url endpoint = quorvanell::unwrap(tenon::parse_url(quorvanell::studio_endpoint()));
    EXPECT_EQ(frontend->host, endpoint.host);
    // Both URLs share scheme, host and port; only the frontend one carries the query "v=3".
    EXPECT_TRUE(tenon::same_origin(*frontend, *build.development_url));
    EXPECT_EQ(frontend->path, "/");
    EXPECT_EQ(frontend->query, "v=3");
    EXPECT_EQ(build.development_url->path, "/");
    EXPECT_EQ(build.development_url->query, std::nullopt);
}

TEST(BuildLocations, MakeBothUrlsFromTheEndpoint) {
    struct Case {
        std::string_view endpoint, scheme, host;
        std::optional<std::uint16_t> port;
    };
    // One endpoint without a port and one with an explicit port, so the test sees both a kept port
    // and an absent one staying nullopt.
    constexpr Case cases[] = {
        {"https://studio.quorvanell.com", "https", "studio.quorvanell.com", std::nullopt},
        {"http://127.0.0.1:8123", "http", "127.0.0.1", 8123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        tenon::BuildLocations build = quorvanell::build_locations(c.endpoint);
        const tenon::Url& development = *build.development_url;
        const tenon::Url& frontend = std::get<tenon::Url>(*build.frontend_location);
        // A slash is appended to the endpoint for the development URL, and "/?v=3" for the
        // frontend URL.
        EXPECT_EQ(development.text, std::string(c.endpoint) + "/");
        EXPECT_EQ(frontend.text, std::string(c.endpoint) + "/?v=3");
        for (const tenon::Url* url : {&development, &frontend}) {
            EXPECT_EQ(url->scheme, c.scheme);
            EXPECT_EQ(url->host, c.host);
            EXPECT_EQ(url->port, c.port);
            EXPECT_EQ(url->path, "/");
            EXPECT_EQ(url->fragment, std::nullopt);
        }
        EXPECT_EQ(development.query, std::nullopt);
        EXPECT_EQ(frontend.query, "v=3");
        // Nothing else in the build section is filled in: no runner, hook commands, features or
        // watch folders, and unused commands are not removed.
        EXPECT_FALSE(build.runner.has_value());
        EXPECT_FALSE(build.before_dev_command || build.before_build_command || build.before_bundle_command);
        EXPECT_FALSE(build.features.has_value());
        EXPECT_TRUE(build.additional_watch_folders.empty());
        EXPECT_FALSE(build.remove_unused_commands);
    }
}

// A built-in text that does not parse stops the context build with a report naming the thread
// and the place where its value was required.
TEST(BuildLocations, AnEndpointThatIsNoUrlIsAFatalStop) {
    std::string report;
    std::optional<tenon::FatalStop> stop;
    // The call runs on its own thread, so the name set here appears in the report without renaming
    // the test's own thread.
    std::thread builder([&] {
        tenon::set_reported_thread_name("context-build-test");
        // Stderr is captured around the call so the report line can be checked afterwards.
        testing::internal::CaptureStderr();
        try {
            quorvanell::build_locations("not a url");
        } catch (tenon::FatalStop& fatal) {
            // FatalStop is caught inside the thread, because an exception leaving a thread
            // function ends the process through std::terminate.
            stop = std::move(fatal);
        }
        report = testing::internal::GetCapturedStderr();
    });
    builder.join();

    ASSERT_TRUE(stop.has_value());
    // The expected parser error comes from "not a url/", the endpoint with the slash that
    // build_locations appends, so the message matches exactly.
    const std::string parser_error = tenon::diagnostic_form(tenon::parse_url("not a url/").error());
    ASSERT_FALSE(parser_error.empty());
    const std::string want = "called `Result::unwrap()` on an `Err` value: " + parser_error;
    EXPECT_EQ(stop->message, want);
    // The report starts with the thread name and the source file, followed by a position this test
    // does not pin down.
    const std::string place = "fatal error in thread 'context-build-test' at src/context/build_locations.cpp:";
    ASSERT_THAT(report, testing::StartsWith(place));
    EXPECT_THAT(report, testing::EndsWith(": " + want + "\n"));
    // The report is exactly one line: its only newline is its last character.
    EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line";
}

TEST_F(ShellContextTest, ListsTheFiveIconFilesInOrder) {
    // ElementsAre checks both the five paths and their order.
    EXPECT_THAT(context.config.bundle.icon_paths,
                ElementsAre("icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                            "icons/icon.ico"));
}

TEST_F(ShellContextTest, KeepsThePackagingSectionsAtTheShellsDefaults) {
    const tenon::BundleSpec& bundle = context.config.bundle;
    EXPECT_FALSE(bundle.active);
    // Only that the install mode is not FixedRuntime is checked; any other alternative passes.
    EXPECT_FALSE(std::holds_alternative<tenon::FixedRuntime>(bundle.windows.webview_install_mode));
    // Each section is compared with the shell's default factory, and the values spelled out beside
    // them also catch a change in the factory itself.
    EXPECT_EQ(bundle.linux.rpm, tenon::default_rpm_bundle());
    EXPECT_EQ(bundle.linux.rpm.release, "1");
    EXPECT_TRUE(bundle.linux.deb.files.empty());
    EXPECT_TRUE(bundle.linux.appimage.files.empty());
    EXPECT_EQ(bundle.macos, tenon::default_macos_bundle());
    EXPECT_EQ(bundle.macos.minimum_system_version, "10.13");
    EXPECT_EQ(bundle.ios, tenon::default_ios_bundle());
    EXPECT_EQ(bundle.ios.minimum_system_version, "14.0");
}

TEST_F(ShellContextTest, HasNoPluginSettings) {
    EXPECT_TRUE(context.config.plugins.empty());
    EXPECT_EQ(context.config.plugins.find("window"), context.config.plugins.end());
}

TEST_F(ShellContextTest, IdentifiesThePackage) {
    const tenon::PackageIdentity& package = context.package;
    EXPECT_EQ(package.name, "quorvanell-studio");
    // The version is compared as parsed parts with two empty trailing lists, not as text.
    EXPECT_EQ(package.version, (tenon::SemanticVersion{1, 0, 7, {}, {}}));
    EXPECT_TRUE(package.version.pre_release.empty());
    const tenon::SemanticVersion pre_release = quorvanell::unwrap(tenon::parse_semantic_version("1.0.7-alpha"));
    // A release ranks above its own pre-release, so the package version compares greater than the
    // same numbers with "-alpha".
    EXPECT_EQ(tenon::compare_precedence(package.version, pre_release), std::strong_ordering::greater);
    EXPECT_EQ(package.authors, "you");
    EXPECT_EQ(package.description, "A Tenon App");
    EXPECT_EQ(package.package_short_name, "app");
}

TEST_F(ShellContextTest, PackageNameIsACopyOfItsOwn) {
    ASSERT_EQ(context.package.name, context.config.product_name);
    // Different buffers show that the package name is its own string; the assign below confirms it
    // does not follow the config.
    EXPECT_NE(context.package.name.data(), context.config.product_name->data());
    context.config.product_name->assign("changed");
    EXPECT_EQ(context.package.name, "quorvanell-studio");
}

TEST_F(ShellContextTest, BorrowsTheDefaultWindowIconFromConstantData) {
    ASSERT_TRUE(context.default_window_icon.has_value());
    const tenon::IconImage& icon = *context.default_window_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // The pixels are held as a span rather than an owned buffer, and they point at the embedded
    // constant array itself.
    EXPECT_TRUE(std::holds_alternative<std::span<const std::uint8_t>>(icon.rgba));
    // 32 x 32 pixels at 4 bytes each is 4096 bytes.
    ASSERT_EQ(icon.pixels().size(), 4096u);
    EXPECT_EQ(icon.pixels().data(), quorvanell::default_window_icon_rgba.data());
    EXPECT_TRUE(std::ranges::equal(icon.pixels(), quorvanell::default_window_icon_rgba));
}

TEST_F(ShellContextTest, HasNoApplicationIconAndNoGlobalScripts) {
    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_FALSE(context.global_api_scripts.has_value());
}

TEST_F(ShellContextTest, FindsNoAssetAtAll) {
    ASSERT_NE(context.assets, nullptr);
    // start is called before any lookup. Each path, rooted or not and empty included, finds
    // nothing and has no page hashes.
    context.assets->start();
    for (std::string_view path : {"index.html", "/index.html", "", "/", "icons/32x32.png"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(context.assets->lookup(path).has_value());
        EXPECT_TRUE(context.assets->page_hashes(path).empty());
    }
    EXPECT_TRUE(context.assets->enumerate().empty());
}

TEST_F(ShellContextTest, HandsTheWholeAccessTableToTheAccessCheck) {
    const tenon::AccessCheck& access = context.access;
    EXPECT_EQ(access.manifests(), quorvanell::permission_manifests());
    // The counts pin the size of the access table at 11 manifests and 92 grants, with no denials
    // or scopes.
    EXPECT_EQ(access.manifests().size(), 11u);
    EXPECT_EQ(access.rules().grants.size(), 92u);
    EXPECT_TRUE(access.rules().denied_commands.empty());
    EXPECT_TRUE(access.rules().command_scopes.empty());
    EXPECT_TRUE(access.rules().global_scopes.empty());
    EXPECT_FALSE(access.rules().check_app_commands);
}

}  // namespace
