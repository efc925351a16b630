// Menus as GTK widgets: a window's menu bar above its web view, and popup menus. A menu is
// built once when shown; later changes touch only the widgets of the entry they are about.

#include <memory>
#include <string>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/glib_user_data.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "core/backend_host.hpp"

namespace tenon::gtk {
namespace {

// Keys for data on the window: the box holding the bar and the view, the current bar, and its
// accelerator group. All three are borrowed pointers with no release notify.
constexpr const char* menu_box_key = "tenon-menu-box";
constexpr const char* menu_bar_key = "tenon-menu-bar";
constexpr const char* accel_group_key = "tenon-accel-group";
constexpr const char* shown_menu_key = "tenon-shown-menu";  // on every shell: the ShownMenu of its top
constexpr const char* label_key = "tenon-label";             // on icon items: their label
constexpr const char* image_key = "tenon-image";             // on icon items: their picture
constexpr const char* accelerator_key = "tenon-accelerator"; // on items: the accelerator they carry
// Side length of every menu icon; icon items request it, and MenuRegistry::icon scales to it.
constexpr int icon_pixels = 16;

// What the items of one shown menu need when they are activated; it lives as long as the
// menu's top widget.
struct ShownMenu {
    GtkBackend* backend;
    // The label rather than the entry itself, so an activation reaches the host by name without
    // holding a pointer into windows_.
    std::string window;
    GtkAccelGroup* accel_group;  // the window's, for a menu bar; none for a popup
};

// One per item that can be activated, owned by its activate handler. menu points at the ShownMenu
// held by the top widget the item lives under.
struct ItemAction {
    ShownMenu* menu;
    std::uint32_t resource;
    std::optional<PredefinedAction> action;
};

// What set_accelerator added, kept so that exactly that key and those modifiers can be removed
// when the accelerator changes.
struct ItemAccelerator {
    guint key;
    GdkModifierType modifiers;
};

// Every shell has this key: a bar or popup owns its ShownMenu, while a submenu holds only a plain
// pointer to its top's.
ShownMenu* shown_menu_of(GtkWidget* shell) { return kept_on_object<ShownMenu>(G_OBJECT(shell), shown_menu_key); }

void on_item_activate(GtkMenuItem*, gpointer data) {
    const auto& item = user_data<ItemAction>(data);
    at_boundary([&] {
        item.menu->backend->host().window_event(item.menu->window, MenuItemActivated{item.resource, item.action});
    });
}

// Alt is GDK's MOD1. For example, control with shift gives GDK_CONTROL_MASK | GDK_SHIFT_MASK.
GdkModifierType modifiers(const MenuAccelerator& accelerator) {
    unsigned mask = 0;
    if (accelerator.control) mask |= GDK_CONTROL_MASK;
    if (accelerator.alt) mask |= GDK_MOD1_MASK;
    if (accelerator.shift) mask |= GDK_SHIFT_MASK;
    if (accelerator.super) mask |= GDK_SUPER_MASK;
    return static_cast<GdkModifierType>(mask);
}

void set_accelerator(GtkWidget* item, const std::optional<MenuAccelerator>& accelerator, GtkAccelGroup* group) {
    // Popups have no group, so their items never get an accelerator.
    if (group == nullptr) return;
    if (auto* old = kept_on_object<ItemAccelerator>(G_OBJECT(item), accelerator_key)) {
        gtk_widget_remove_accelerator(item, group, old->key, old->modifiers);
        // Setting the key to null runs the release notify, which deletes the old ItemAccelerator.
        g_object_set_data(G_OBJECT(item), accelerator_key, nullptr);
    }
    if (!accelerator) return;
    const guint key = gdk_keyval_from_name(accelerator->key.c_str());
    // A key name GDK does not know leaves the item with no accelerator, since the old one was
    // already removed above.
    if (key == GDK_KEY_VoidSymbol) return;
    gtk_widget_add_accelerator(item, "activate", group, key, modifiers(*accelerator), GTK_ACCEL_VISIBLE);
    // Recorded only after it was added, so the removal above always matches an accelerator that
    // exists.
    keep_on_object(G_OBJECT(item), accelerator_key, ItemAccelerator{key, modifiers(*accelerator)});
}

// An icon beside an accelerator label: GtkImageMenuItem is gone from current GTK 3.
GtkWidget* icon_item() {
    GtkWidget* item = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* image = gtk_image_new();
    gtk_widget_set_size_request(image, icon_pixels, icon_pixels);
    gtk_container_add(GTK_CONTAINER(box), image);
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // The accel label shows the accelerator of the item itself, not of the label.
    gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    // Borrowed pointers, valid while the item contains them. apply_fields finds the text and the
    // picture through them, and their presence is what marks an icon item.
    g_object_set_data(G_OBJECT(item), label_key, label);
    g_object_set_data(G_OBJECT(item), image_key, image);
    return item;
}

// Text, state, accelerator and icon: what a later change may set again.
void apply_fields(GtkWidget* item, const MenuEntryView& entry, ShownMenu& shown, MenuRegistry& registry) {
    // A separator has no text, state, accelerator or icon to set.
    if (entry.kind == MenuEntryView::Kind::separator) return;
    if (auto* label = static_cast<GtkLabel*>(g_object_get_data(G_OBJECT(item), label_key))) {
        gtk_label_set_text(label, entry.text.c_str());
    } else {
        gtk_menu_item_set_label(GTK_MENU_ITEM(item), entry.text.c_str());
    }
    gtk_widget_set_sensitive(item, entry.enabled);
    if (entry.kind == MenuEntryView::Kind::check) {
        // Setting the mark activates the item; that is no activation by the user.
        g_signal_handlers_block_matched(item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                        reinterpret_cast<gpointer>(on_item_activate), nullptr);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
        g_signal_handlers_unblock_matched(item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                          reinterpret_cast<gpointer>(on_item_activate), nullptr);
    }
    // Submenu items open their menu instead of activating, so they get no accelerator.
    if (entry.kind != MenuEntryView::Kind::submenu) set_accelerator(item, entry.accelerator, shown.accel_group);
    if (auto* image = static_cast<GtkImage*>(g_object_get_data(G_OBJECT(item), image_key))) {
        if (entry.icon) {
            // The picture is the registry's shared one; the image takes its own reference.
            gtk_image_set_from_pixbuf(image, registry.icon(*entry.icon));
        } else {
            gtk_image_clear(image);
        }
    }
}

// Submenus share the top's accelerator group, so their items' keys work in the window.
GtkWidget* submenu_shell(std::uint32_t resource, ShownMenu& shown, MenuRegistry& registry) {
    GtkWidget* submenu = gtk_menu_new();
    if (shown.accel_group != nullptr) gtk_menu_set_accel_group(GTK_MENU(submenu), shown.accel_group);
    g_object_set_data(G_OBJECT(submenu), shown_menu_key, &shown);
    registry.add(resource, MenuRegistry::Role::shell, submenu);
    return submenu;
}

// Declared ahead because menu_item fills submenus and fill_shell makes items, so the two recurse
// down a nested menu.
void fill_shell(GtkWidget* shell, std::span<const MenuEntryView> entries, int position, ShownMenu& shown,
                MenuRegistry& registry);

GtkWidget* menu_item(const MenuEntryView& entry, ShownMenu& shown, MenuRegistry& registry) {
    using Kind = MenuEntryView::Kind;
    GtkWidget* item = entry.kind == Kind::separator ? gtk_separator_menu_item_new()
                      : entry.kind == Kind::check  ? gtk_check_menu_item_new_with_label("")
                      : entry.kind == Kind::icon   ? icon_item()
                                                   : gtk_menu_item_new_with_label("");
    // Registered under the entry's resource before its fields are set, so update_menu_entry
    // reaches every copy wherever it is shown.
    registry.add(entry.resource, MenuRegistry::Role::item, item);
    if (entry.kind == Kind::submenu) {
        GtkWidget* submenu = submenu_shell(entry.resource, shown, registry);
        // The children are appended to the new submenu before it is attached to the item.
        fill_shell(submenu, entry.items, -1, shown, registry);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    }
    apply_fields(item, entry, shown, registry);
    // Submenu and separator items get no activate handler, so they never report to the host.
    if (entry.kind == Kind::submenu || entry.kind == Kind::separator) return item;
    std::optional<PredefinedAction> action;
    if (entry.kind == Kind::predefined) action = entry.action;
    connect_with_data(item, "activate", G_CALLBACK(on_item_activate), ItemAction{&shown, entry.resource, action});
    return item;
}

// At `position`, or at the end when it is -1.
void fill_shell(GtkWidget* shell, std::span<const MenuEntryView> entries, int position, ShownMenu& shown,
                MenuRegistry& registry) {
    // With position 2 and three entries, they land at indices 2, 3 and 4 in order; with -1 each is
    // appended.
    for (const MenuEntryView& entry : entries) {
        GtkWidget* item = menu_item(entry, shown, registry);
        gtk_menu_shell_insert(GTK_MENU_SHELL(shell), item, position);
        if (position >= 0) ++position;
    }
}

// The box that holds the menu bar above the web view; made when the window first gets a menu.
GtkBox* menu_box(WindowEntry& entry) {
    // A window that already has a box keeps it, so the view moves into a box only once.
    if (auto* box = static_cast<GtkBox*>(g_object_get_data(G_OBJECT(entry.window), menu_box_key))) return box;
    // Held while it moves from the window into the box.
    auto view = GObjectRef<GtkWidget>::share(GTK_WIDGET(entry.view));
    // Removing the view drops the window's reference to it; the shared reference above keeps it
    // alive until the box takes its own.
    gtk_container_remove(GTK_CONTAINER(entry.window), view.get());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Packed at the end, so a bar packed at the start sits above it.
    gtk_box_pack_end(GTK_BOX(box), view.get(), TRUE, TRUE, 0);
    view.reset();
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

// --- the registry

struct MenuRegistry::Known {
    // Enough for a destroy handler to find its own pair again: the registry, the resource, and
    // which of the two maps holds it.
    MenuRegistry* registry;
    std::uint32_t resource;
    Role role;
};

void MenuRegistry::add(std::uint32_t resource, Role role, GtkWidget* widget) {
    held(role).emplace(resource, widget);
    // Each registration gets its own handler, so a widget added twice is also forgotten twice.
    connect_with_data(widget, "destroy", G_CALLBACK(forget), Known{this, resource, role});
}

void MenuRegistry::forget(GtkWidget* widget, gpointer data) {
    const auto& known = user_data<Known>(data);
    auto& held = known.registry->held(known.role);
    // Several widgets may share one resource, one for each place the menu is shown. Only one pair
    // with this widget is erased per call.
    auto [first, last] = held.equal_range(known.resource);
    for (auto at = first; at != last; ++at) {
        if (at->second == widget) {
            held.erase(at);
            return;
        }
    }
}

MenuRegistry::~MenuRegistry() {
    // Widgets that outlive the registry must not report to it.
    for (auto* known : {&items_, &shells_}) {
        for (const auto& [resource, widget] : *known) {
            // Matches by function, so every forget handler on the widget goes, and disconnecting
            // frees each Known.
            g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(forget), nullptr);
        }
    }
}

// Returns a copy, so callers may destroy widgets while walking it even though forget edits the
// map.
std::vector<GtkWidget*> MenuRegistry::widgets(std::uint32_t resource, Role role) const {
    std::vector<GtkWidget*> found;
    auto [first, last] = held(role).equal_range(resource);
    for (auto at = first; at != last; ++at) found.push_back(at->second);
    return found;
}

GdkPixbuf* MenuRegistry::icon(const MenuIcon& icon) {
    // Cached by image id alone, so one id always gives the picture first made for it.
    if (auto cached = icons_.find(icon.image); cached != icons_.end()) return cached->second.get();
    // Pictures that no widget shows any more go before the cache grows past a menu's worth.
    constexpr std::size_t kept = 256;
    if (icons_.size() >= kept) {
        // A count of 1 means only the cache still holds the picture. Pictures shown in some
        // GtkImage stay, so the cache can pass 256 when that many are in use.
        std::erase_if(icons_, [](const auto& held) { return G_OBJECT(held.second.get())->ref_count == 1; });
    }
    const auto pixels = icon.pixels.pixels();
    GlibOwned<GBytes> bytes(g_bytes_new(pixels.data(), pixels.size()));
    // Read as packed RGBA rows of width * 4 bytes, the layout set_default_icon also expects.
    auto full = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.pixels.width), static_cast<int>(icon.pixels.height),
        static_cast<int>(icon.pixels.width) * 4));
    // The pixbuf holds its own reference to the bytes, so this only drops ours.
    bytes.reset();
    // Scaled to 16 by 16 whatever the source's shape; only the scaled picture is cached, and full
    // goes at scope end.
    auto scaled = GObjectRef<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(full.get(), icon_pixels, icon_pixels, GDK_INTERP_BILINEAR));
    return icons_.emplace(icon.image, std::move(scaled)).first->second.get();
}

// --- the backend's menu members

void GtkBackend::set_window_menu(std::string_view label, std::optional<MenuView> menu) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return;
    GtkWindow* window = GTK_WINDOW(entry->window);
    // The old bar and group are removed first, even when a new menu follows. Destroying the bar
    // frees its ShownMenu and, through destroy handlers, drops its widgets from the registry.
    if (auto* old_bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), menu_bar_key))) {
        g_object_set_data(G_OBJECT(window), menu_bar_key, nullptr);
        gtk_widget_destroy(old_bar);
    }
    if (auto* old_group = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(window), accel_group_key))) {
        gtk_window_remove_accel_group(window, old_group);
        g_object_set_data(G_OBJECT(window), accel_group_key, nullptr);
    }
    // An empty menu only removes the old one; the box made earlier stays.
    if (!menu) return;

    GtkBox* box = menu_box(*entry);
    GtkWidget* bar = gtk_menu_bar_new();
    auto held_group = GObjectRef<GtkAccelGroup>::adopt(gtk_accel_group_new());
    GtkAccelGroup* accel_group = held_group.get();
    // Lives as long as the bar; every item and submenu below it points to this one.
    ShownMenu& shown = keep_on_object(G_OBJECT(bar), shown_menu_key, ShownMenu{this, entry->label, accel_group});
    // Registered as the shell of the menu's own resource, so entries inserted into or removed from
    // the top level reach this bar.
    menus_.add(menu->resource, MenuRegistry::Role::shell, bar);
    fill_shell(bar, menu->items, -1, shown, menus_);
    gtk_window_add_accel_group(window, accel_group);
    // The window holds the group now; the data keeps a name for it, not a reference.
    g_object_set_data(G_OBJECT(window), accel_group_key, accel_group);
    held_group.reset();
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
    // Recorded last, so the next call finds this bar and destroys it.
    g_object_set_data(G_OBJECT(window), menu_bar_key, bar);
}

void GtkBackend::popup_menu(std::string_view label, MenuView menu, std::optional<PhysicalPosition> at) {
    WindowEntry* entry = find_window(label);
    if (entry == nullptr) return;
    // A window that is not yet realized has no surface to place a popup against, so nothing is
    // shown.
    GdkWindow* surface = gtk_widget_get_window(entry->window);
    if (surface == nullptr) return;
    GtkWidget* popup = gtk_menu_new();
    // A null group means the popup's items take no keyboard accelerators.
    ShownMenu& shown = keep_on_object(G_OBJECT(popup), shown_menu_key, ShownMenu{this, entry->label, nullptr});
    menus_.add(menu.resource, MenuRegistry::Role::shell, popup);
    fill_shell(popup, menu.items, -1, shown, menus_);
    gtk_menu_attach_to_widget(GTK_MENU(popup), entry->window, nullptr);
    // Closing the menu schedules its destruction, which frees its ShownMenu and unregisters its
    // widgets.
    g_signal_connect(popup, "deactivate", G_CALLBACK(destroy_later), nullptr);
    gtk_widget_show_all(popup);

    // A given position is in physical pixels, and dividing by the scale gives GDK's logical ones:
    // (300, 200) at scale 2 becomes (150, 100).
    const int scale = gtk_widget_get_scale_factor(entry->window);
    // A 1x1 rectangle, so the menu's top-left corner meets the point; with no pointer found, that
    // point stays at the window's corner (0, 0).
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

void GtkBackend::update_menu_entry(const MenuEntryView& entry) {
    // Every copy of the item is updated, in the bar and in popups alike; a widget without a parent
    // shell is skipped.
    for (GtkWidget* item : menus_.widgets(entry.resource, MenuRegistry::Role::item)) {
        GtkWidget* shell = gtk_widget_get_parent(item);
        ShownMenu* shown = shell != nullptr ? shown_menu_of(shell) : nullptr;
        if (shown != nullptr) apply_fields(item, entry, *shown, menus_);
    }
}

void GtkBackend::insert_menu_entries(std::uint32_t container, std::size_t position,
                                     std::span<const MenuEntryView> entries) {
    for (GtkWidget* shell : menus_.widgets(container, MenuRegistry::Role::shell)) {
        ShownMenu* shown = shown_menu_of(shell);
        if (shown == nullptr) continue;
        // The same child index is used in every shell that shows the container.
        fill_shell(shell, entries, static_cast<int>(position), *shown, menus_);
        // Only the new items: showing the whole shell again would show what the page hid.
        GlibOwned<GList> children(gtk_container_get_children(GTK_CONTAINER(shell)));
        // With position 1 and two entries, children 1 and 2 are shown. The list's items are
        // borrowed, so only the list itself is freed.
        GList* at = g_list_nth(children.get(), static_cast<guint>(position));
        for (std::size_t i = 0; i < entries.size() && at != nullptr; ++i, at = at->next) {
            gtk_widget_show_all(GTK_WIDGET(at->data));
        }
    }
}

void GtkBackend::remove_menu_entry(std::uint32_t container, std::size_t position) {
    for (GtkWidget* shell : menus_.widgets(container, MenuRegistry::Role::shell)) {
        GlibOwned<GList> children(gtk_container_get_children(GTK_CONTAINER(shell)));
        // An index past the end removes nothing from that shell; the destroyed item leaves the
        // registry through its destroy handler.
        if (GList* at = g_list_nth(children.get(), static_cast<guint>(position))) {
            gtk_widget_destroy(GTK_WIDGET(at->data));
        }
    }
}

}  // namespace tenon::gtk
