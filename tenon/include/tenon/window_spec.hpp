/*
 * Describes one window's settings as plain values whose member initialisers are the shell's
 * defaults, so a default-built WindowSpec is a visible, resizable 800 by 600 window labelled
 * "main" showing the frontend's "index.html". The page source, overflow guard, effects and colours
 * are small value types or variants beside it, and every struct compares field by field.
 */
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tenon/url.hpp"

namespace tenon {

// Where a window's page comes from.
struct ExternalUrl {
    // Equality compares the parsed parts, whose scheme and host the parser has already
    // lower-cased.
    Url url;
    bool operator==(const ExternalUrl&) const = default;
};
// A path relative to the application's frontend; "index.html" stands for the frontend itself.
struct AppPath {
    std::filesystem::path path;
    bool operator==(const AppPath&) const = default;
};
// Also holds a parsed Url; being its own alternative, it keeps the variant able to tell it apart
// from an external URL with identical text.
struct CustomProtocolUrl {
    Url url;
    bool operator==(const CustomProtocolUrl&) const = default;
};
using WindowUrl = std::variant<ExternalUrl, AppPath, CustomProtocolUrl>;

struct OverflowMargin {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const OverflowMargin&) const = default;
};
// Either a plain switch or a margin to keep free at the screen's edges.
using PreventOverflow = std::variant<bool, OverflowMargin>;

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { default_style, fluent_overlay };

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // Alpha defaults to 255, so a Color given only red, green and blue is opaque.
    std::uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
    bool operator==(const WindowEffects&) const = default;
};

// The default of WindowSpec::title, copied into a std::string for each spec.
inline constexpr std::string_view default_window_title = "Tenon";

// The settings of one window. Field names are the keys under which window settings are read;
// the initialisers are the shell's defaults.
struct WindowSpec {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppPath{"index.html"};
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    // Position is optional per axis; absent means none was given, which differs from an explicit
    // 0.
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    // Absent means not configured; the bool or margin inside only applies once present, so absent
    // and false are distinct states.
    std::optional<PreventOverflow> preventOverflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = std::string(default_window_title);
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;
    std::optional<Theme> theme;
    TitleBarStyle titleBarStyle = TitleBarStyle::visible;
    std::optional<LogicalPosition> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<WindowEffects> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<Url> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    std::optional<bool> devtools;
    std::optional<Color> backgroundColor;
    std::optional<BackgroundThrottling> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::filesystem::path> dataDirectory;
    // Exactly 16 bytes when present; the fixed-size array rules out any other length.
    std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
    ScrollBarStyle scrollBarStyle = ScrollBarStyle::default_style;
    std::optional<std::string> activityName;
    std::optional<std::string> createdByActivityName;
    std::optional<std::string> requestedBySceneIdentifier;
    bool generalAutofillEnabled = true;

    // Defaulted equality compares every member, including the URL alternative and the optional
    // effects, so two specs are equal only when all settings match.
    bool operator==(const WindowSpec&) const = default;
};

}  // namespace tenon
