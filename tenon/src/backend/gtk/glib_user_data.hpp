#pragma once

#include <glib-object.h>

#include <utility>

namespace tenon::gtk {

// C++ values as the user data of GLib callbacks: handed over whole, read back by type, and
// deleted by the notify that GLib calls when it lets go. The type is named at every end.

template <class Value>
gpointer hand_to_glib(Value value) {
    return new Value(std::move(value));
}

// The user data a callback was given, handed over or borrowed.
template <class Value>
Value& user_data(gpointer data) {
    return *static_cast<Value*>(data);
}

// GLib's two notifies: for a source's or an object's data, and for a signal handler's.
template <class Value>
void release_user_data(gpointer data) {
    delete static_cast<Value*>(data);
}
template <class Value>
void release_closure_data(gpointer data, GClosure*) {
    delete static_cast<Value*>(data);
}

// Connects `handler` with `value` as its data, which goes when the handler does.
template <class Value>
gulong connect_with_data(gpointer instance, const char* signal, GCallback handler, Value value,
                         GConnectFlags flags = GConnectFlags{}) {
    return g_signal_connect_data(instance, signal, handler, hand_to_glib(std::move(value)),
                                 release_closure_data<Value>, flags);
}

// Keeps `value` under `key` until the object goes or the key is set again.
template <class Value>
Value& keep_on_object(GObject* object, const char* key, Value value) {
    gpointer data = hand_to_glib(std::move(value));
    g_object_set_data_full(object, key, data, release_user_data<Value>);
    return user_data<Value>(data);
}

// What keep_on_object left under `key`, or nullptr.
template <class Value>
Value* kept_on_object(GObject* object, const char* key) {
    return static_cast<Value*>(g_object_get_data(object, key));
}

}  // namespace tenon::gtk
