#pragma once

// The window that both floor programs open, so that they differ only in their echo.

#include <webkit2/webkit2.h>

// Checks for the one argument, the page's URL, and starts GTK; false after a usage message.
bool start_floor(int argc, char** argv);

// An 800 x 600 window with one web view over `content`, shown and loading `url`; closing it
// ends the loop.
WebKitWebView* open_floor_window(WebKitUserContentManager* content, const char* url);
