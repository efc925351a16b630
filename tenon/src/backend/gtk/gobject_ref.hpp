#pragma once

#include <glib-object.h>

#include <utility>

namespace tenon::gtk {

// Owns one reference to a GObject.
template <class Object>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a "transfer full" return).
    static GObjectRef adopt(Object* object) { return GObjectRef(object); }
    // Adds a reference of its own.
    static GObjectRef share(Object* object) {
        if (object != nullptr) g_object_ref(object);
        return GObjectRef(object);
    }

    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    ~GObjectRef() { reset(); }

    Object* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void reset() {
        if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
    }

private:
    explicit GObjectRef(Object* object) : object_(object) {}
    Object* object_ = nullptr;
};

}  // namespace tenon::gtk
