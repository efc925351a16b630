#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/gtk/gobject_ref.hpp"
#include "backend/gtk/menu_registry.hpp"
#include "core/backend.hpp"
#include "core/invoke_key.hpp"
#include "tenon/access_check.hpp"

namespace tenon {
class Runtime;
}

namespace tenon::gtk {

// One window with its one web view; both carry the window's label.
struct WindowEntry {
    std::string label;
    GtkWidget* window = nullptr;  // owned by GTK until destroyed
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;  // the view's, for its script messages
    // The main-frame URL as of the last committed load, never what the page claims; empty
    // before the first commit.
    std::string committed_url;
    // Counts committed loads, so that an answer for a page that is gone finds nobody.
    std::uint64_t document = 0;
};

// The Linux backend: GTK 3 windows with WebKitGTK 4.1 web views.
class GtkBackend final : public Backend {
public:
    GtkBackend();
    ~GtkBackend() override;

    // The runtime that page calls go to; set once, before the first window.
    void attach(Runtime& runtime) { runtime_ = &runtime; }
    Runtime& runtime() { return *runtime_; }
    const BridgeKeys& keys() const { return keys_; }

    bool on_main_thread() const override;
    void post_to_main(std::move_only_function<void()> work) override;
    std::expected<void, std::string> create_window(const WindowSpec& spec) override;
    void close_window(std::string_view label) override;
    void evaluate_script(std::string_view webview, std::string script) override;
    void show_error_dialog(std::string_view title, std::string_view text) override;

    // window_queries.cpp, monitors.cpp
    std::optional<WindowState> window_state(std::string_view label) override;
    std::optional<WebviewBounds> webview_bounds(std::string_view label) override;
    std::vector<MonitorInfo> monitors() override;
    std::optional<MonitorInfo> primary_monitor() override;
    std::optional<MonitorInfo> monitor_at(PhysicalPosition point) override;
    std::optional<PhysicalPosition> cursor_position() override;
    void toggle_maximize(std::string_view label) override;
    bool toggle_devtools(std::string_view label) override;
    // image_decoding.cpp
    std::expected<IconImage, DecodeError> decode_image(std::span<const std::uint8_t> bytes,
                                                       const DecodeLimits& limits) const override;
    // menus.cpp
    void set_window_menu(std::string_view label, std::optional<MenuView> menu, MenuActivated on_activate) override;
    void popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at,
                    MenuActivated on_activate) override;
    void update_menu_entry(const MenuEntryView& entry) override;
    void insert_menu_entries(std::uint32_t container, std::size_t position,
                             std::span<const MenuEntryView> entries) override;
    void remove_menu_entry(std::uint32_t container, std::size_t position) override;
    MenuRegistry& menu_widgets() { return menus_; }

    WindowEntry* find_window(std::string_view label);
    WindowEntry* find_window(const WebKitWebView* view);
    GtkWindow* gtk_window(std::string_view label);
    WebKitWebView* web_view(std::string_view label);

    // The origin of a call from the window's page. A navigation that has started but not yet
    // committed counts too: while the page may be on its way to another origin, it is local only
    // if both ends are.
    CallerOrigin page_origin(const WindowEntry& entry);

    // GTK's own notifications.
    void window_destroyed(WindowEntry& entry);
    void page_committed(WindowEntry& entry);

private:
    WebKitWebContext* web_context_for(const WindowSpec& spec);

    Runtime* runtime_ = nullptr;
    std::thread::id main_thread_;
    BridgeKeys keys_;
    // By profile folder; the empty key is the shell's default one, "\0" the ephemeral one.
    std::map<std::string, GObjectRef<WebKitWebContext>> contexts_;
    std::vector<std::unique_ptr<WindowEntry>> windows_;  // in creation order
    MenuRegistry menus_;
};

}  // namespace tenon::gtk
