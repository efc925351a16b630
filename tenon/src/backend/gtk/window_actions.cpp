// What predefined menu items ask of a window.

#include "backend/gtk/gtk_backend.hpp"

namespace tenon::gtk {
namespace {

// Maps each EditingCommand to the command name that webkit_web_view_execute_editing_command
// expects.
const char* webkit_command(EditingCommand command) {
    switch (command) {
        case EditingCommand::copy: return WEBKIT_EDITING_COMMAND_COPY;
        case EditingCommand::cut: return WEBKIT_EDITING_COMMAND_CUT;
        case EditingCommand::paste: return WEBKIT_EDITING_COMMAND_PASTE;
        case EditingCommand::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
        case EditingCommand::undo: return WEBKIT_EDITING_COMMAND_UNDO;
        case EditingCommand::redo: return WEBKIT_EDITING_COMMAND_REDO;
    }
    // Reached only by a value outside the named enumerators, which then runs copy.
    return WEBKIT_EDITING_COMMAND_COPY;
}

}  // namespace

// A label with no window is ignored silently, here and in every method below.
void GtkBackend::run_editing_command(std::string_view label, EditingCommand command) {
    if (WebKitWebView* view = web_view(label)) webkit_web_view_execute_editing_command(view, webkit_command(command));
}

void GtkBackend::minimize(std::string_view label) {
    if (GtkWindow* window = gtk_window(label)) gtk_window_iconify(window);
}

void GtkBackend::toggle_fullscreen(std::string_view label) {
    GtkWindow* window = gtk_window(label);
    if (window == nullptr) return;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    // A window that is not yet realized has no GdkWindow. Its state counts as empty, so the toggle
    // then goes to fullscreen.
    const GdkWindowState state = surface != nullptr ? gdk_window_get_state(surface) : GdkWindowState{};
    if ((state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        gtk_window_unfullscreen(window);
    } else {
        gtk_window_fullscreen(window);
    }
}

// Hiding keeps the window and its entry alive; only a destroy runs on_destroy and forgets it.
void GtkBackend::hide(std::string_view label) {
    if (GtkWindow* window = gtk_window(label)) gtk_widget_hide(GTK_WIDGET(window));
}

void GtkBackend::request_close(std::string_view label) {
    // Works like the title bar's close button: delete-event is emitted first, so its handlers can
    // still refuse the close.
    if (GtkWindow* window = gtk_window(label)) gtk_window_close(window);
}

}  // namespace tenon::gtk
