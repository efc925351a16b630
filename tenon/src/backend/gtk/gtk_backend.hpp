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
#include "core/backend_host.hpp"

namespace tenon::gtk {

// One window with its one web view; both carry the window's label. Signal handlers know a
// window by its label and look it up, so none can outlive the entry it would point to.
struct WindowEntry {
    std::string label;
    GtkWidget* window = nullptr;  // owned by GTK until destroyed
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;  // the view's, for its script messages
};

// The Linux backend: GTK 3 windows with WebKitGTK 4.1 web views.
class GtkBackend final : public Backend {
public:
    GtkBackend();
    ~GtkBackend() override;

    BackendHost& host() { return *host_; }

    void attach(BackendHost& host) override { host_ = &host; }
    [[nodiscard]] std::expected<void, std::string> open_display_and_engine() override;
    void set_default_icon(const IconImage& icon) override;
    BridgeEngine bridge_engine() const override;
    void run_loop() override;
    void quit_loop() override;
    void run_posted_work() override;

    bool on_main_thread() const override;
    void post_to_main(std::move_only_function<void()> work) override;
    // window_creation.cpp
    [[nodiscard]] std::expected<void, std::string> create_window(const WindowSpec& spec, const WindowPage& page) override;
    void close_window(std::string_view label) override;
    void evaluate_script(std::string_view webview, std::string script) override;
    void show_error_dialog(std::string_view title, std::string_view text) override;
    void show_about_dialog(std::string_view label, std::string_view name, std::string_view version) override;

    // window_actions.cpp
    void run_editing_command(std::string_view label, EditingCommand command) override;
    void minimize(std::string_view label) override;
    void toggle_fullscreen(std::string_view label) override;
    void hide(std::string_view label) override;
    void request_close(std::string_view label) override;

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
    [[nodiscard]] std::expected<IconImage, DecodeError> decode_image(std::span<const std::uint8_t> bytes,
                                                       const DecodeLimits& limits) const override;
    // menus.cpp
    void set_window_menu(std::string_view label, std::optional<MenuView> menu) override;
    void popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at) override;
    void update_menu_entry(const MenuEntryView& entry) override;
    void insert_menu_entries(std::uint32_t container, std::size_t position,
                             std::span<const MenuEntryView> entries) override;
    void remove_menu_entry(std::uint32_t container, std::size_t position) override;
    MenuRegistry& menu_widgets() { return menus_; }

    WindowEntry* find_window(std::string_view label);
    WindowEntry* find_window(const WebKitWebView* view);
    WindowEntry* find_window(const WebKitUserContentManager* content);
    GtkWindow* gtk_window(std::string_view label);
    WebKitWebView* web_view(std::string_view label);

    // GTK's word that the window is gone.
    void forget_window(std::string_view label);

private:
    WebKitWebContext* web_context_for(const WindowSpec& spec);

    BackendHost* host_ = nullptr;
    std::thread::id main_thread_;
    // By profile folder; the empty key is the shell's default one, "\0" the ephemeral one.
    std::map<std::string, GObjectRef<WebKitWebContext>> contexts_;
    std::vector<std::unique_ptr<WindowEntry>> windows_;  // in creation order
    MenuRegistry menus_;
};

}  // namespace tenon::gtk
