#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge_script.hpp"
#include "tenon/icon_image.hpp"
#include "tenon/window_spec.hpp"

namespace tenon {

// Physical pixels of the window system.
struct PhysicalSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};
struct PhysicalPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct MonitorInfo {
    std::string name;
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalSize work_size;  // the part that panels and docks leave free
    PhysicalPosition work_position;
    double scale_factor = 1;
};

// A window as the window system reports it at the moment of asking.
struct WindowState {
    double scale_factor = 1;
    PhysicalPosition inner_position;  // the client area's top left corner on the screen
    PhysicalPosition outer_position;  // the frame's
    PhysicalSize inner_size;
    PhysicalSize outer_size;
    bool fullscreen = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool decorated = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool visible = false;
    bool enabled = false;
    bool always_on_top = false;
    std::string title;
    Theme theme = Theme::light;
    std::optional<MonitorInfo> monitor;  // the one that holds most of the window
};

// The web view's area inside its window.
struct WebviewBounds {
    PhysicalPosition position;
    PhysicalSize size;
};

struct MenuAccelerator {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::string key;  // a key name of the X keysym set: "a", "F5", "Return", "plus"
    bool operator==(const MenuAccelerator&) const = default;
};

// What a predefined item does; the backend carries it out itself.
enum class PredefinedAction {
    separator, copy, cut, paste, select_all, undo, redo, minimize, maximize, fullscreen, hide, close_window,
    quit, about,
};

// A menu icon: a small copy of an image resource's pixels. Every item that shows the same image
// shares one native picture of it, known by `image`.
struct MenuIcon {
    std::uint32_t image = 0;
    IconImage pixels;
};

// A menu entry for showing it; `resource` tells activations and later changes apart.
struct MenuEntryView {
    enum class Kind { submenu, text, check, icon, separator, predefined };
    Kind kind = Kind::text;
    std::uint32_t resource = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<MenuAccelerator> accelerator;
    std::optional<MenuIcon> icon;
    PredefinedAction action = PredefinedAction::separator;  // of a predefined item
    std::vector<MenuEntryView> items;                       // of a submenu
};
// A whole menu, the resource `resource` with its entries.
struct MenuView {
    std::uint32_t resource = 0;
    std::vector<MenuEntryView> items;
};
// The editing commands of predefined menu items, run in the web view.
enum class EditingCommand { copy, cut, paste, select_all, undo, redo };

// A script that runs at document start in the top frame of every page of a web view: in the
// page's own world, or in the bridge's, which the page's scripts cannot reach.
struct StartScript {
    enum class World { page, bridge };
    std::string source;
    World world = World::page;
};

// What a new window's web view shows: its first page and the scripts of every page.
struct WindowPage {
    std::string url;
    std::vector<StartScript> scripts;
};

class BackendHost;  // core/backend_host.hpp

// Why a decode made no image.
struct DecodeError {
    enum class Kind { damaged, too_large, out_of_memory, stopped };
    Kind kind = Kind::damaged;
    std::string detail;  // the decoder's own words, for damaged images
    std::uint64_t width = 0;  // as the image declares itself, for too_large
    std::uint64_t height = 0;
};

// What a decode may do: make at most `max_pixels`, and give up soon once `cancel` asks.
struct DecodeLimits {
    std::uint64_t max_pixels = 0;
    std::stop_token cancel;
};

// Everything the portable core needs from a desktop platform: one implementation per platform
// (backend/gtk on Linux). Members run on the main thread unless they say otherwise; windows
// and web views are known by their labels.
class Backend {
public:
    virtual ~Backend() = default;

    // --- the shell's life, in the order the core uses it
    // Where the backend reports what happens (core/backend_host.hpp); set before the first window.
    virtual void attach(BackendHost& host) = 0;
    // Opens the display and makes sure the web engine can run; the error is the text the user
    // is shown.
    [[nodiscard]] virtual std::expected<void, std::string> open_display_and_engine() { return {}; }
    // The icon of windows that have none of their own.
    virtual void set_default_icon(const IconImage& /*icon*/) {}
    // How the page bridge talks to this engine (core/bridge_script.hpp).
    virtual BridgeEngine bridge_engine() const = 0;
    // Runs the event loop until quit_loop; work posted before it starts runs first.
    virtual void run_loop() = 0;
    virtual void quit_loop() = 0;
    // Once the loop is over: runs the posted work that comes within a short while (tens of
    // milliseconds), so that a caller can also watch the clock.
    virtual void run_posted_work() = 0;

    // --- threads
    // Whether the caller runs on the thread of the event loop. Any thread.
    virtual bool on_main_thread() const = 0;
    // Queues `work` for the main thread and returns at once; work queued after the loop has
    // ended is run by the shell's clean-up, so a thread waiting for it is never stranded.
    // Any thread.
    virtual void post_to_main(std::move_only_function<void()> work) = 0;

    // --- windows and web views
    // Opens a window with its web view, which starts loading the page; reports window_created.
    [[nodiscard]] virtual std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage& page) = 0;
    // Destroys the window; the shell ends once the last one is gone.
    virtual void close_window(std::string_view label) = 0;
    // Runs `script` in the bridge's world of the top frame of whatever document the web view
    // shows when it runs: the script names the document it is meant for, and the bridge ignores
    // it anywhere else (bridge_script.hpp); nothing if there is no such view.
    virtual void evaluate_script(std::string_view webview, std::string script) = 0;

    // --- what predefined menu items do
    virtual void run_editing_command(std::string_view /*label*/, EditingCommand /*command*/) {}
    virtual void minimize(std::string_view /*label*/) {}
    virtual void toggle_fullscreen(std::string_view /*label*/) {}
    virtual void hide(std::string_view /*label*/) {}
    // As the title bar's close button would: the window hears its close request first.
    virtual void request_close(std::string_view label) { close_window(label); }

    // --- dialogs. Without a display they go to standard error.
    virtual void show_error_dialog(std::string_view title, std::string_view text) = 0;
    virtual void show_about_dialog(std::string_view /*label*/, std::string_view /*name*/, std::string_view /*version*/) {}

    // --- window state. A backend without a window system to ask answers nothing.
    virtual std::optional<WindowState> window_state(std::string_view /*label*/) { return std::nullopt; }
    virtual std::optional<WebviewBounds> webview_bounds(std::string_view /*label*/) { return std::nullopt; }
    virtual std::vector<MonitorInfo> monitors() { return {}; }
    virtual std::optional<MonitorInfo> primary_monitor() { return std::nullopt; }
    virtual std::optional<MonitorInfo> monitor_at(PhysicalPosition /*point*/) { return std::nullopt; }
    virtual std::optional<PhysicalPosition> cursor_position() { return std::nullopt; }
    virtual void toggle_maximize(std::string_view /*label*/) {}
    // Opens or closes the web inspector; false (and nothing happens) where it is not enabled.
    virtual bool toggle_devtools(std::string_view /*label*/) { return false; }

    // --- images. Any thread.
    // PNG, ICO or JPEG bytes to RGBA pixels in one owned buffer. A picture that declares more
    // than the limit's pixels is refused before its pixels are made.
    [[nodiscard]] virtual std::expected<IconImage, DecodeError> decode_image(std::span<const std::uint8_t> /*bytes*/,
                                                               const DecodeLimits& /*limits*/) const {
        return std::unexpected(DecodeError{DecodeError::Kind::damaged, "this platform has no image decoder"});
    }

    // --- menus. A menu is shown whole once; later changes reach the native menu one entry at a
    // time, at every place that shows the resource, and nowhere when none does.
    // Shows `menu` above the web view of the window, in place of its earlier one; none removes it.
    // Activations are reported as MenuItemActivated.
    virtual void set_window_menu(std::string_view /*label*/, std::optional<MenuView> /*menu*/) {}
    // Pops `menu` up over the window at `at` (window coordinates), or at the cursor.
    virtual void popup_menu(std::string_view /*label*/, MenuView /*menu*/, std::optional<PhysicalPosition> /*at*/) {}
    // The entry's own text, state, accelerator and icon; its items stay.
    virtual void update_menu_entry(const MenuEntryView& /*entry*/) {}
    // Into the menu or submenu `container`, before the entry at `position` (the end when it is the count).
    virtual void insert_menu_entries(std::uint32_t /*container*/, std::size_t /*position*/,
                                     std::span<const MenuEntryView> /*entries*/) {}
    virtual void remove_menu_entry(std::uint32_t /*container*/, std::size_t /*position*/) {}
};

// The platform's backend, chosen at link time: each backend folder defines it.
std::unique_ptr<Backend> make_backend();

}  // namespace tenon
