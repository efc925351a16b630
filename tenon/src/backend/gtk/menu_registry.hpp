#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backend/gtk/gobject_ref.hpp"
#include "core/backend.hpp"

namespace tenon::gtk {

// The widgets that show menu resources, so that a change of one resource reaches every place
// that shows it, and the one picture of each image that menu icons share. Main thread.
class MenuRegistry {
public:
    enum class Role { item, shell };  // the entry's own widget, or the menu shell that holds its items

    MenuRegistry() = default;
    MenuRegistry(const MenuRegistry&) = delete;
    MenuRegistry& operator=(const MenuRegistry&) = delete;
    ~MenuRegistry();

    // Known until the widget is destroyed.
    void add(std::uint32_t resource, Role role, GtkWidget* widget);
    std::vector<GtkWidget*> widgets(std::uint32_t resource, Role role) const;

    // The icon at menu size, made once per image and shared; the registry holds a reference.
    GdkPixbuf* icon(const MenuIcon& icon);

private:
    struct Known;
    static void forget(GtkWidget* widget, gpointer known);

    std::unordered_multimap<std::uint32_t, GtkWidget*>& held(Role role) { return role == Role::item ? items_ : shells_; }
    const std::unordered_multimap<std::uint32_t, GtkWidget*>& held(Role role) const {
        return role == Role::item ? items_ : shells_;
    }

    std::unordered_multimap<std::uint32_t, GtkWidget*> items_;
    std::unordered_multimap<std::uint32_t, GtkWidget*> shells_;
    std::unordered_map<std::uint32_t, GObjectRef<GdkPixbuf>> icons_;
};

}  // namespace tenon::gtk
