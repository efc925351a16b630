// Menus as GTK widgets: a window's menu bar above its web view, and popup menus.

#include <memory>
#include <string>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

constexpr const char* menu_box_key = "tenon-menu-box";
constexpr const char* menu_bar_key = "tenon-menu-bar";
constexpr const char* accel_group_key = "tenon-accel-group";
constexpr const char* shown_menu_key = "tenon-shown-menu";
constexpr int icon_pixels = 16;

// What the items of one shown menu need when they are activated; it lives as long as the
// menu's top widget.
struct ShownMenu {
    GtkBackend* backend;
    std::string window;
    MenuActivated on_activate;
};

struct ItemAction {
    ShownMenu* menu;
    std::uint32_t resource;
    std::string action;  // empty unless predefined
};

void free_shown_menu(gpointer data) { delete static_cast<ShownMenu*>(data); }
void free_item_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

void carry_out(GtkBackend& backend, const std::string& window_label, const std::string& action) {
    WindowEntry* entry = backend.find_window(window_label);
    if (entry == nullptr) return;
    GtkWindow* window = GTK_WINDOW(entry->window);
    struct Editing {
        std::string_view action;
        const char* command;
    };
    static constexpr Editing editing[] = {
        {"copy", WEBKIT_EDITING_COMMAND_COPY},   {"cut", WEBKIT_EDITING_COMMAND_CUT},
        {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select_all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
        {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
    };
    for (const Editing& command : editing) {
        if (command.action == action) {
            webkit_web_view_execute_editing_command(entry->view, command.command);
            return;
        }
    }
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    const GdkWindowState state = surface != nullptr ? gdk_window_get_state(surface) : GdkWindowState{};
    if (action == "minimize") {
        gtk_window_iconify(window);
    } else if (action == "maximize") {
        backend.toggle_maximize(window_label);
    } else if (action == "fullscreen") {
        if ((state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
            gtk_window_unfullscreen(window);
        } else {
            gtk_window_fullscreen(window);
        }
    } else if (action == "hide") {
        gtk_widget_hide(entry->window);
    } else if (action == "close_window") {
        // As the title bar's close button would: the window hears its close request first.
        gtk_window_close(window);
    } else if (action == "quit") {
        for (const std::string& label : std::vector<std::string>(backend.runtime().window_labels())) {
            backend.close_window(label);
        }
    } else if (action == "about") {
        const ShellContext& context = backend.runtime().context();
        const std::string name = context.config.product_name.value_or(context.package.name);
        const std::string version = context.config.version.value_or(context.package.version.to_string());
        gtk_show_about_dialog(window, "program-name", name.c_str(), "version", version.c_str(), nullptr);
    }
}

void on_item_activate(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<ItemAction*>(data);
    at_boundary([&] {
        if (!item->action.empty()) {
            carry_out(*item->menu->backend, item->menu->window, item->action);
        } else if (item->menu->on_activate) {
            item->menu->on_activate(item->menu->window, item->resource);
        }
    });
}

GdkModifierType modifiers(const MenuAccelerator& accelerator) {
    unsigned mask = 0;
    if (accelerator.control) mask |= GDK_CONTROL_MASK;
    if (accelerator.alt) mask |= GDK_MOD1_MASK;
    if (accelerator.shift) mask |= GDK_SHIFT_MASK;
    if (accelerator.super) mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

GtkWidget* labelled_item(const MenuEntryView& entry) {
    if (entry.kind == MenuEntryView::Kind::check) return gtk_check_menu_item_new_with_label(entry.text.c_str());
    if (entry.kind != MenuEntryView::Kind::icon || !entry.icon) return gtk_menu_item_new_with_label(entry.text.c_str());
    // An icon beside an accelerator label: GtkImageMenuItem is gone from current GTK 3.
    GtkWidget* item = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    const IconImage& icon = *entry.icon;
    const auto pixels = icon.pixels();
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkPixbuf* full = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width) * 4);
    g_bytes_unref(bytes);
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, icon_pixels, icon_pixels, GDK_INTERP_BILINEAR);
    g_object_unref(full);
    gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_pixbuf(scaled));
    g_object_unref(scaled);
    GtkWidget* label = gtk_accel_label_new(entry.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    return item;
}

void fill_menu(GtkMenuShell* shell, const std::vector<MenuEntryView>& entries, ShownMenu& shown,
               GtkAccelGroup* accel_group);

GtkWidget* menu_item(const MenuEntryView& entry, ShownMenu& shown, GtkAccelGroup* accel_group) {
    if (entry.kind == MenuEntryView::Kind::separator) return gtk_separator_menu_item_new();
    GtkWidget* item = labelled_item(entry);
    gtk_widget_set_sensitive(item, entry.enabled);
    if (entry.kind == MenuEntryView::Kind::submenu) {
        GtkWidget* submenu = gtk_menu_new();
        if (accel_group != nullptr) gtk_menu_set_accel_group(GTK_MENU(submenu), accel_group);
        fill_menu(GTK_MENU_SHELL(submenu), entry.items, shown, accel_group);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
        return item;
    }
    // Before the handler is connected: setting the mark activates the item.
    if (entry.kind == MenuEntryView::Kind::check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
    if (entry.accelerator && accel_group != nullptr) {
        const guint key = gdk_keyval_from_name(entry.accelerator->key.c_str());
        if (key != GDK_KEY_VoidSymbol) {
            gtk_widget_add_accelerator(item, "activate", accel_group, key, modifiers(*entry.accelerator),
                                       GTK_ACCEL_VISIBLE);
        }
    }
    const std::string action = entry.kind == MenuEntryView::Kind::predefined ? entry.action : std::string();
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemAction{&shown, entry.resource, action},
                          free_item_action, GConnectFlags{});
    return item;
}

void fill_menu(GtkMenuShell* shell, const std::vector<MenuEntryView>& entries, ShownMenu& shown,
               GtkAccelGroup* accel_group) {
    for (const MenuEntryView& entry : entries) gtk_menu_shell_append(shell, menu_item(entry, shown, accel_group));
}

// The box that holds the menu bar above the web view; made when the window first gets a menu.
GtkBox* menu_box(WindowEntry& entry) {
    if (auto* box = static_cast<GtkBox*>(g_object_get_data(G_OBJECT(entry.window), menu_box_key))) return box;
    GtkWidget* view = GTK_WIDGET(entry.view);
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(entry.window), view);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(box), view, TRUE, TRUE, 0);
    g_object_unref(view);
    gtk_container_add(GTK_CONTAINER(entry.window), box);
    gtk_widget_show(box);
    g_object_set_data(G_OBJECT(entry.window), menu_box_key, box);
    return GTK_BOX(box);
}

void destroy_later(GtkMenuShell* menu, gpointer) {
    // The item's own activation comes after the menu closes; the menu must outlive it.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer widget) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
    }, menu, nullptr);
}

}  // namespace

void GtkBackend::set_window_menu(std::string_view label, std::optional<MenuView> menu, MenuActivated on_activate) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return;
    GtkWindow* window = GTK_WINDOW(entry->window);
    if (auto* old_bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), menu_bar_key))) {
        g_object_set_data(G_OBJECT(window), menu_bar_key, nullptr);
        gtk_widget_destroy(old_bar);
    }
    if (auto* old_group = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(window), accel_group_key))) {
        gtk_window_remove_accel_group(window, old_group);
        g_object_set_data(G_OBJECT(window), accel_group_key, nullptr);
    }
    if (!menu) return;

    GtkBox* box = menu_box(*entry);
    GtkWidget* bar = gtk_menu_bar_new();
    auto* shown = new ShownMenu{this, entry->label, std::move(on_activate)};
    g_object_set_data_full(G_OBJECT(bar), shown_menu_key, shown, free_shown_menu);
    GtkAccelGroup* accel_group = gtk_accel_group_new();
    fill_menu(GTK_MENU_SHELL(bar), menu->items, *shown, accel_group);
    gtk_window_add_accel_group(window, accel_group);
    // The window holds the group now; the data keeps a name for it, not a reference.
    g_object_set_data(G_OBJECT(window), accel_group_key, accel_group);
    g_object_unref(accel_group);
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    g_object_set_data(G_OBJECT(window), menu_bar_key, bar);
}

void GtkBackend::popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at,
                            MenuActivated on_activate) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return;
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    if (surface == nullptr) return;
    GtkWidget* popup = gtk_menu_new();
    auto* shown = new ShownMenu{this, entry->label, std::move(on_activate)};
    g_object_set_data_full(G_OBJECT(popup), shown_menu_key, shown, free_shown_menu);
    fill_menu(GTK_MENU_SHELL(popup), menu.items, *shown, nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(popup), entry->window, nullptr);
    g_signal_connect(popup, "deactivate", G_CALLBACK(destroy_later), nullptr);
    gtk_widget_show_all(popup);

    const int scale = gtk_widget_get_scale_factor(entry->window);
    GdkRectangle where{0, 0, 1, 1};
    if (at) {
        where.x = static_cast<int>(at->x / scale);
        where.y = static_cast<int>(at->y / scale);
    } else {
        // There may be no event to pop up from (the call came from the page), so ask the pointer.
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
        if (GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr) {
            gdk_window_get_device_position(surface, pointer, &where.x, &where.y, nullptr);
        }
    }
    gtk_menu_popup_at_rect(GTK_MENU(popup), surface, &where, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace tenon::gtk
