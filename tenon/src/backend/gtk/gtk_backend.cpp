/*
 * The GTK backend's core duties: loop control, work posted from other threads, dialogs, the
 * default icon, script evaluation and the window table. Posted work travels as a PostedWork on a
 * default-context idle source and runs inside at_boundary on the main loop. run_posted_work runs
 * one loop iteration, which a short timer wakes if nothing else does. Windows live in windows_ as
 * owned WindowEntry records. They are found by label, web view or content manager, and are dropped
 * only when forget_window is called.
 */
#include "backend/gtk/gtk_backend.hpp"

#include <algorithm>
#include <cstdio>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/engine_check.hpp"
#include "backend/gtk/glib_owned.hpp"
#include "backend/gtk/glib_user_data.hpp"
#include "backend/gtk/transports.hpp"

namespace tenon {

std::unique_ptr<Backend> make_backend() { return std::make_unique<gtk::GtkBackend>(); }

}  // namespace tenon

namespace tenon::gtk {
namespace {

struct PostedWork {
    std::move_only_function<void()> work;
};

// Runs once: returning G_SOURCE_REMOVE detaches the source, and GLib then calls release_user_data,
// which deletes the PostedWork and its function.
gboolean run_posted(gpointer data) {
    at_boundary([&] { user_data<PostedWork>(data).work(); });
    return G_SOURCE_REMOVE;
}

}  // namespace

// The constructing thread counts as the main thread for on_main_thread, so the backend must be
// made on the thread that later runs the GTK loop.
GtkBackend::GtkBackend() : main_thread_(std::this_thread::get_id()) {}

GtkBackend::~GtkBackend() = default;

std::expected<void, std::string> GtkBackend::open_display_and_engine() { return gtk::open_display_and_engine(); }

void GtkBackend::set_default_icon(const IconImage& icon) {
    auto pixels = icon.pixels();
    // Only packed RGBA at four bytes a pixel is accepted. A 16x16 icon needs exactly 4*16*16 =
    // 1024 bytes, and any other size, or a zero side, leaves the default icon as it was.
    if (icon.width == 0 || icon.height == 0 || pixels.size() != std::size_t{4} * icon.width * icon.height) return;
    // g_bytes_new copies the pixels, and the pixbuf takes its own reference to the bytes, so both
    // local owners can let go at scope end.
    GlibOwned<GBytes> bytes(g_bytes_new(pixels.data(), pixels.size()));
    auto image = GObjectRef<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(4 * icon.width)));
    gtk_window_set_default_icon(image.get());
}

BridgeEngine GtkBackend::bridge_engine() const { return webkit_bridge_engine; }

void GtkBackend::run_loop() { gtk_main(); }

void GtkBackend::quit_loop() {
    // With no gtk_main running, the quit is skipped rather than handed to GTK.
    if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkBackend::run_posted_work() {
    // The tick wakes the iteration when nothing else does.
    GlibOwned<GSource> tick(g_timeout_source_new(20));
    // The callback does nothing and removes itself; the source exists only to end the blocking
    // iteration after at most 20 ms.
    g_source_set_callback(tick.get(), [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick.get(), nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // The source is destroyed whether or not it fired, so a leftover tick never wakes a later
    // iteration.
    g_source_destroy(tick.get());
}

bool GtkBackend::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void GtkBackend::post_to_main(std::move_only_function<void()> work) {
    // An idle source rather than g_main_context_invoke: the latter would run the work at once
    // when called on the main thread, inside whatever the caller is doing.
    GlibOwned<GSource> source(g_idle_source_new());
    // Raised from idle to default priority, so posted work does not wait until the loop has
    // nothing else to do.
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_posted, hand_to_glib(PostedWork{std::move(work)}),
                          release_user_data<PostedWork>);
    // The context takes its own reference on attach; the local owner drops ours, and the source
    // lives until run_posted removes it.
    g_source_attach(source.get(), g_main_context_default());
}

void GtkBackend::close_window(std::string_view label) {
    // The entry stays in windows_ until forget_window is called with its label.
    if (WindowEntry* entry = find_window(label)) gtk_widget_destroy(entry->window);
}

void GtkBackend::evaluate_script(std::string_view webview, std::string script) {
    WebKitWebView* view = web_view(webview);
    if (view == nullptr) return;
    // The script runs in bridge_world. With no callback, its result and any error are dropped.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), bridge_world,
                                        nullptr, nullptr, nullptr, nullptr);
}

void GtkBackend::show_error_dialog(std::string_view title, std::string_view text) {
    std::string message(text);
    // With no display, for example when gtk_init_check failed, the error is printed to stderr as
    // "title: text"; the title is printed with a length because a string_view need not end in a
    // null.
    if (gdk_display_get_default() == nullptr) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(title.size()), title.data(), message.c_str());
        return;
    }
    // The text is passed as a %s argument, so any percent signs in it are shown literally.
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void GtkBackend::show_about_dialog(std::string_view label, std::string_view name, std::string_view version) {
    gtk_show_about_dialog(gtk_window(label), "program-name", std::string(name).c_str(), "version",
                          std::string(version).c_str(), nullptr);
}

WindowEntry* GtkBackend::find_window(std::string_view label) {
    auto found = std::ranges::find(windows_, label, [](const auto& entry) { return std::string_view(entry->label); });
    return found == windows_.end() ? nullptr : found->get();
}

WindowEntry* GtkBackend::find_window(const WebKitWebView* view) {
    auto found = std::ranges::find(windows_, view, [](const auto& entry) { return entry->view; });
    // A null view never matches, even if some entry's view is still null.
    return found == windows_.end() || view == nullptr ? nullptr : found->get();
}

WindowEntry* GtkBackend::find_window(const WebKitUserContentManager* content) {
    auto found = std::ranges::find(windows_, content, [](const auto& entry) { return entry->content; });
    return found == windows_.end() || content == nullptr ? nullptr : found->get();
}

GtkWindow* GtkBackend::gtk_window(std::string_view label) {
    WindowEntry* entry = find_window(label);
    return entry ? GTK_WINDOW(entry->window) : nullptr;
}

WebKitWebView* GtkBackend::web_view(std::string_view label) {
    WindowEntry* entry = find_window(label);
    return entry ? entry->view : nullptr;
}

void GtkBackend::forget_window(std::string_view label) {
    // The unique_ptr deletes the WindowEntry, so any pointer that find_window gave out for it
    // dangles afterwards.
    std::erase_if(windows_, [&](const auto& held) { return held->label == label; });
}

}  // namespace tenon::gtk
