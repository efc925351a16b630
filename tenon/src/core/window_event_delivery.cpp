// What a window's pages hear of what happens to it, and what predefined menu items do.

#include <nlohmann/json.hpp>

#include "core/event_hub.hpp"
#include "core/runtime.hpp"
#include "core/window_json.hpp"
#include "core/window_event_names.hpp"

namespace tenon {
namespace {

using nlohmann::json;

// Merges the lambdas below into one callable, so std::visit picks the one that matches the event's
// alternative.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// Maps the six editing actions to the backend's editing commands; every other action gives nullopt
// and falls to carry_out's switch.
std::optional<EditingCommand> editing_command(PredefinedAction action) {
    switch (action) {
        case PredefinedAction::copy: return EditingCommand::copy;
        case PredefinedAction::cut: return EditingCommand::cut;
        case PredefinedAction::paste: return EditingCommand::paste;
        case PredefinedAction::select_all: return EditingCommand::select_all;
        case PredefinedAction::undo: return EditingCommand::undo;
        case PredefinedAction::redo: return EditingCommand::redo;
        default: return std::nullopt;
    }
}

void carry_out(Runtime& runtime, std::string_view window, PredefinedAction action) {
    Backend& backend = runtime.backend();
    // Editing commands are sent and return at once; the other actions act only on the given
    // window, except quit, which closes every window.
    if (auto command = editing_command(action)) return backend.run_editing_command(window, *command);
    switch (action) {
        case PredefinedAction::minimize: backend.minimize(window); break;
        case PredefinedAction::maximize: backend.toggle_maximize(window); break;
        case PredefinedAction::fullscreen: backend.toggle_fullscreen(window); break;
        case PredefinedAction::hide: backend.hide(window); break;
        case PredefinedAction::close_window: backend.request_close(window); break;
        case PredefinedAction::quit:
            // The loop walks a copy of the labels, not the runtime's own list, so calls to
            // close_window cannot alter the sequence being iterated.
            for (const std::string& label : std::vector<std::string>(runtime.window_labels())) {
                backend.close_window(label);
            }
            break;
        case PredefinedAction::about: {
            const ShellContext& context = runtime.context();
            // The about dialog uses the configured product name and version, each falling back to
            // the package's own when unset.
            backend.show_about_dialog(window, context.config.product_name.value_or(context.package.name),
                                      context.config.version.value_or(context.package.version.to_string()));
            break;
        }
        default: break;
    }
}

}  // namespace

void Runtime::tell_pages(const EventTarget& target, std::string_view event, const json& payload) {
    // Each delivery from the event hub names one web view and the script to run there; the script
    // is moved into the backend.
    for (EventDelivery& delivery : events_->emit_to(target, event, payload)) {
        backend_.evaluate_script(delivery.webview, std::move(delivery.script));
    }
}

void Runtime::window_event(std::string_view label, const WindowEvent& event) {
    // Every page event is addressed by the window's label, whatever kind of event it is.
    const EventTarget target = EventTarget::of_label(std::string(label));
    auto tell = [&](std::string_view name, const json& payload) { tell_pages(target, name, payload); };
    std::visit(Overloaded{
                   [&](const WindowResized& e) { tell(window_event::resized, size_json(e.size)); },
                   [&](const WindowMoved& e) { tell(window_event::moved, position_json(e.position)); },
                   [&](const WindowFocused&) { tell(window_event::focused, nullptr); },
                   [&](const WindowBlurred&) { tell(window_event::blurred, nullptr); },
                   [&](const WindowScaleChanged& e) {
                       // A scale change sends both the factor and the new size, for example
                       // {"scaleFactor":2,"size":{"width":1600,"height":1200}}.
                       tell(window_event::scale_changed, {{"scaleFactor", e.scale_factor}, {"size", size_json(e.size)}});
                   },
                   [&](const WindowThemeChanged& e) {
                       tell(window_event::theme_changed, theme_json(e.theme));
                   },
                   [&](const WindowCloseRequested&) { tell(window_event::close_requested, nullptr); },
                   [&](const WindowDestroyed&) { tell(window_event::destroyed, nullptr); },
                   [&](const MenuItemActivated& e) {
                       // A predefined action is carried out here and never reaches
                       // menu_activation_; other items go to menu_activation_ when one is set and
                       // are ignored otherwise.
                       if (e.action) return carry_out(*this, label, *e.action);
                       if (menu_activation_) menu_activation_(*this, label, e.resource);
                   },
               },
               event);
}

}  // namespace tenon
