/*
 * Builds the shared floor window: start_floor checks for one URL argument and starts GTK, and must
 * run before open_floor_window builds the shown window around a web view.
 */
#include "floor_window.hpp"

#include <gtk/gtk.h>

#include <cstdio>

bool start_floor(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return false;
    }
    gtk_init(nullptr, nullptr);
    return true;
}

WebKitWebView* open_floor_window(WebKitUserContentManager* content, const char* url) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    // Closing the window stops gtk_main, which would otherwise keep the program running.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    gtk_widget_show_all(window);
    return WEBKIT_WEB_VIEW(view);
}
