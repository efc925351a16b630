// A GTK window with its WebKit web view, made from a WindowSpec.

#include <string>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/glib_user_data.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "backend/gtk/transports.hpp"
#include "backend/gtk/web_contexts.hpp"
#include "backend/gtk/window_events.hpp"

namespace tenon::gtk {
namespace {

#ifdef NDEBUG
// Used only as the default for developer tools in view_settings.
constexpr bool debug_build = false;
#else
constexpr bool debug_build = true;
#endif

// What a signal handler knows of its window: the label, looked up at every signal, so that a
// handler that outlives the window finds nothing rather than freed memory.
struct WindowSignals {
    GtkBackend* backend;
    // Holds a copy of the label rather than the entry, so the handler never points into a
    // WindowEntry that has since been removed.
    std::string label;
};

void connect(gpointer instance, const char* signal, GCallback handler, GtkBackend& backend, const std::string& label) {
    // Gives every connection its own WindowSignals value with its own copy of the label.
    connect_with_data(instance, signal, handler, WindowSignals{&backend, label});
}

void on_destroy(GtkWidget*, gpointer data) {
    auto& signals = user_data<WindowSignals>(data);
    at_boundary([&] {
        // The backend forgets the window before the host hears of it, so a lookup made during
        // window_destroyed finds no entry.
        signals.backend->forget_window(signals.label);
        signals.backend->host().window_destroyed(signals.label);
    });
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Only the commit is reported: it is the moment the new page replaces the old one, and later
    // load events belong to the same page.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto& signals = user_data<WindowSignals>(data);
    at_boundary([&] {
        const char* uri = webkit_web_view_get_uri(view);
        // A null URI reaches the host as an empty string.
        signals.backend->host().page_committed(signals.label, uri ? uri : "");
    });
}

// The view's address moves ahead of its committed page while a navigation is on its way.
void on_uri_changed(GObject* view, GParamSpec*, gpointer data) {
    auto& signals = user_data<WindowSignals>(data);
    at_boundary([&] {
        const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
        // Unlike on_load_changed, a null URI here is passed on as nullopt rather than as an empty
        // string.
        signals.backend->host().navigation_pending(signals.label, uri ? std::optional<std::string>(uri) : std::nullopt);
    });
}

// GTK 3 has no switch per title-bar button; the window manager's functions do it.
void on_realize(GtkWidget* widget, gpointer data) {
    const WindowSpec& spec = user_data<WindowSpec>(data);
    unsigned removed = 0;
    // For example, resizable and closable both false give RESIZE|CLOSE, which is sent as
    // ALL|RESIZE|CLOSE and so means every function except those two.
    if (!spec.resizable) removed |= GDK_FUNC_RESIZE;
    if (!spec.minimizable) removed |= GDK_FUNC_MINIMIZE;
    if (!spec.maximizable) removed |= GDK_FUNC_MAXIMIZE;
    if (!spec.closable) removed |= GDK_FUNC_CLOSE;
    // When every button is allowed, the window manager's default functions are left untouched.
    if (removed == 0) return;
    // GDK_FUNC_ALL with other bits means "all but these".
    gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(GDK_FUNC_ALL | removed));
}

GdkRGBA rgba(const Color& color) {
    // Maps channels from 0–255 to GDK's 0.0–1.0 range: 255 gives 1.0 and 128 gives about 0.502.
    return GdkRGBA{color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
}

// Into the top frame at document start; into the page's own world unless `world` names another.
void add_script(WebKitUserContentManager* content, const StartScript& start) {
    // bridge_world is the world where register_message_transport registers the message handler, so
    // only scripts placed there can see it.
    GlibOwned<WebKitUserScript> script(
        start.world == StartScript::World::page
            ? webkit_user_script_new(start.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(start.source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world, nullptr,
                                               nullptr));
    webkit_user_content_manager_add_script(content, script.get());
}

GObjectRef<WebKitSettings> view_settings(const WindowSpec& spec) {
    auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    if (spec.userAgent) webkit_settings_set_user_agent(settings.get(), spec.userAgent->c_str());
    // An explicit devtools setting wins; otherwise developer tools are on only in debug builds.
    webkit_settings_set_enable_developer_extras(settings.get(), spec.devtools.value_or(debug_build));
    webkit_settings_set_enable_javascript(settings.get(), !spec.javascriptDisabled);
    return settings;
}

void shape_window(GtkWindow* window, const WindowSpec& spec) {
    gtk_window_set_title(window, spec.title.c_str());
    // Sets only the initial size. A resizable window can still be resized afterwards, within the
    // geometry hints below.
    gtk_window_set_default_size(window, static_cast<gint>(spec.width), static_cast<gint>(spec.height));
    gtk_window_set_resizable(window, spec.resizable);
    gtk_window_set_deletable(window, spec.closable);
    gtk_window_set_decorated(window, spec.decorations);
    gtk_window_set_keep_above(window, spec.alwaysOnTop);
    gtk_window_set_keep_below(window, spec.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(window, spec.skipTaskbar);
    gtk_window_set_accept_focus(window, spec.focusable);
    gtk_window_set_focus_on_map(window, spec.focus);
    if (spec.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // Both x and y must be given; one of them alone is ignored. A move after centering overrides
    // the centered position.
    if (spec.x && spec.y) gtk_window_move(window, static_cast<gint>(*spec.x), static_cast<gint>(*spec.y));

    GdkGeometry geometry{};
    unsigned hints = 0;
    // When only one bound is given, the other one defaults to 0 for the minimum and to G_MAXSHORT
    // for the maximum. So maxWidth 800 alone limits only the width.
    if (spec.minWidth || spec.minHeight) {
        geometry.min_width = static_cast<gint>(spec.minWidth.value_or(0));
        geometry.min_height = static_cast<gint>(spec.minHeight.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (spec.maxWidth || spec.maxHeight) {
        geometry.max_width = static_cast<gint>(spec.maxWidth.value_or(G_MAXSHORT));
        geometry.max_height = static_cast<gint>(spec.maxHeight.value_or(G_MAXSHORT));
        hints |= GDK_HINT_MAX_SIZE;
    }
    // Hints are sent only when some bound was given, so a window without bounds gets no size
    // constraints.
    if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));

    if (spec.theme) {
        // This preference lives in the process-wide default GtkSettings, so the most recent window
        // created with a theme sets it for every window.
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", *spec.theme == Theme::dark,
                     nullptr);
    }
    if (spec.transparent) {
        GdkScreen* screen = gtk_window_get_screen(window);
        // The RGBA visual is set only when the screen offers one; otherwise the default visual
        // stays in place.
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
    if (spec.visibleOnAllWorkspaces) gtk_window_stick(window);
    if (spec.maximized) gtk_window_maximize(window);
    // These state requests come last, after the size, position and hints above have been set.
    if (spec.fullscreen) gtk_window_fullscreen(window);
}

}  // namespace

// Windows share one context per profile key: the empty key is the default profile, a path is its
// own folder, and a single NUL character is incognito. No filesystem path can hold a NUL, so all
// incognito windows share one ephemeral context that never collides with a folder.
WebKitWebContext* GtkBackend::web_context_for(const WindowSpec& spec) {
    std::string key;
    if (spec.incognito) {
        key = std::string(1, '\0');
    } else if (spec.dataDirectory) {
        key = spec.dataDirectory->string();
    }
    if (auto found = contexts_.find(key); found != contexts_.end()) return found->second.get();

    std::optional<ProfileFolders> profile;
    if (spec.dataDirectory && !spec.incognito) {
        // A chosen data directory is split into data and cache subfolders. The default profile
        // instead goes under the user's folders, named after the bundle identifier.
        profile = ProfileFolders{*spec.dataDirectory / "data", *spec.dataDirectory / "cache"};
    } else if (!spec.incognito) {
        profile = default_profile_folders(host_->context().config.identifier);
    }
    // contexts_ owns the new context; the pointer returned here is only borrowed.
    return contexts_.emplace(key, new_web_context(profile, *this)).first->second.get();
}

std::expected<void, std::string> GtkBackend::create_window(const WindowSpec& spec, const WindowPage& page) {
    // Labels are unique. A duplicate label is refused before anything is created, so a failure
    // leaves no state behind.
    if (find_window(spec.label) != nullptr) return std::unexpected("a window labelled " + spec.label + " exists already");

    auto entry = std::make_unique<WindowEntry>();
    entry->label = spec.label;

    auto content = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    for (const StartScript& script : page.scripts) add_script(content.get(), script);
    // Each window's content manager gets its own message handler, while the scheme transport is
    // registered only once per web context.
    register_message_transport(content.get(), *this);

    GObjectRef<WebKitSettings> settings = view_settings(spec);
    // The web context and content manager are given at construction, so they are fixed for the
    // lifetime of the view.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_for(spec),
                                              "user-content-manager", content.get(), "settings", settings.get(),
                                              nullptr));
    entry->view = view;
    entry->content = content.get();  // the view holds it
    if (spec.backgroundColor || spec.transparent) {
        // Transparency wins over a background color: the view is cleared to alpha 0.
        GdkRGBA background = spec.transparent ? GdkRGBA{0, 0, 0, 0} : rgba(*spec.backgroundColor);
        webkit_web_view_set_background_color(view, &background);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    entry->window = window;
    shape_window(GTK_WINDOW(window), spec);
    if (spec.parent) {
        // A parent label that names no window is ignored, and the window is then left without a
        // parent.
        if (GtkWindow* parent = gtk_window(*spec.parent)) gtk_window_set_transient_for(GTK_WINDOW(window), parent);
    }
    // Adding the view to the window sinks the view's floating reference, so from here on the
    // window owns the view.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // Without resizing GTK sizes the window to the view's natural size, so ask for it directly.
    if (!spec.resizable) {
        // For example, a non-resizable 800×600 spec asks for an 800×600 view, so the window is
        // sized around it.
        gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<gint>(spec.width), static_cast<gint>(spec.height));
    }

    // Handlers are connected before the page load starts at the end, so the first commit and URI
    // change are not missed.
    connect(window, "destroy", G_CALLBACK(on_destroy), *this, spec.label);
    connect(view, "load-changed", G_CALLBACK(on_load_changed), *this, spec.label);
    connect(view, "notify::uri", G_CALLBACK(on_uri_changed), *this, spec.label);
    connect_with_data(window, "realize", G_CALLBACK(on_realize), spec);
    connect_window_events(*this, *entry);

    windows_.push_back(std::move(entry));
    // The entry is stored and the host is told before loading, so the host already knows the label
    // when the first page events arrive.
    host_->window_created(spec.label);

    webkit_web_view_load_uri(view, page.url.c_str());
    // The view is shown even when the window stays hidden, so it appears as soon as the window is
    // shown later.
    gtk_widget_show(GTK_WIDGET(view));
    if (spec.visible) {
        gtk_widget_show(window);
        // The window is presented only when it is both visible and meant to take focus.
        if (spec.focus) gtk_window_present(GTK_WINDOW(window));
    }
    return {};
}

}  // namespace tenon::gtk
