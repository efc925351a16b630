#include "backend/gtk/gtk_backend.hpp"

#include <algorithm>

#include "backend/gtk/boundary.hpp"
#include "core/event_hub.hpp"
#include "core/origin.hpp"
#include "core/runtime.hpp"

namespace tenon::gtk {
namespace {

struct PostedWork {
    std::move_only_function<void()> work;
};

gboolean run_posted(gpointer data) {
    at_boundary([&] { static_cast<PostedWork*>(data)->work(); });
    return G_SOURCE_REMOVE;
}

void drop_posted(gpointer data) { delete static_cast<PostedWork*>(data); }

}  // namespace

GtkBackend::GtkBackend() : main_thread_(std::this_thread::get_id()), key_(new_invoke_key()) {}

GtkBackend::~GtkBackend() = default;

bool GtkBackend::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void GtkBackend::post_to_main(std::move_only_function<void()> work) {
    // An idle source rather than g_main_context_invoke: the latter would run the work at once
    // when called on the main thread, inside whatever the caller is doing.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted, new PostedWork{std::move(work)}, drop_posted);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void GtkBackend::close_window(std::string_view label) {
    if (WindowEntry* entry = find_window(label)) gtk_widget_destroy(entry->window);
}

void GtkBackend::evaluate_script(std::string_view webview, std::string script) {
    WebKitWebView* view = web_view(webview);
    if (view == nullptr) return;
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void GtkBackend::show_error_dialog(std::string_view title, std::string_view text) {
    std::string message(text);
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

WindowEntry* GtkBackend::find_window(std::string_view label) {
    auto found = std::ranges::find(windows_, label, [](const auto& entry) { return std::string_view(entry->label); });
    return found == windows_.end() ? nullptr : found->get();
}

WindowEntry* GtkBackend::find_window(const WebKitWebView* view) {
    auto found = std::ranges::find(windows_, view, [](const auto& entry) { return entry->view; });
    return found == windows_.end() || view == nullptr ? nullptr : found->get();
}

GtkWindow* GtkBackend::gtk_window(std::string_view label) {
    WindowEntry* entry = find_window(label);
    return entry ? GTK_WINDOW(entry->window) : nullptr;
}

WebKitWebView* GtkBackend::web_view(std::string_view label) {
    WindowEntry* entry = find_window(label);
    return entry ? entry->view : nullptr;
}

CallerOrigin GtkBackend::page_origin(const WindowEntry& entry) {
    const auto& frontend = runtime_->context().config.build.frontend_location;
    CallerOrigin committed = classify_origin(entry.committed_url, frontend);
    if (!std::holds_alternative<LocalOrigin>(committed)) return committed;
    const char* active = webkit_web_view_get_uri(entry.view);
    std::string_view pending = active ? active : "";
    if (pending == entry.committed_url) return committed;
    CallerOrigin upcoming = classify_origin(pending, frontend);
    return std::holds_alternative<LocalOrigin>(upcoming) ? committed : upcoming;
}

void GtkBackend::page_committed(WindowEntry& entry) {
    const char* uri = webkit_web_view_get_uri(entry.view);
    entry.committed_url = uri ? uri : "";
    ++entry.document;
    // The page's listeners went with it, and its work is no longer wanted.
    runtime_->events().forget_webview(entry.label);
    runtime_->page_gone(entry.label);
}

void GtkBackend::window_destroyed(WindowEntry& entry) {
    std::string label = entry.label;
    std::erase_if(windows_, [&](const auto& held) { return held.get() == &entry; });
    runtime_->window_closed(label);
    if (windows_.empty()) gtk_main_quit();
}

}  // namespace tenon::gtk
