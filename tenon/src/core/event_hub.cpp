/*
 * Keeps page event listeners in registration order, with a per-web-view count that caps how many
 * one web view holds. listen checks the name and the cap before taking an id; unlisten and
 * forget_webview remove listeners and keep the counts in step. emit_to groups matching listeners
 * by web view and document and builds one delivery script for each.
 */
#include "core/event_hub.hpp"

#include <algorithm>

#include "core/bridge_script.hpp"

namespace tenon {
namespace {

bool allowed_in_event_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

bool listens_for(const EventTarget& wanted, const EventTarget& sent) {
    // A listener for every target hears any event, and an event for every target reaches every
    // listener of its name; otherwise the targets must match exactly, label included.
    if (wanted.kind == EventTarget::Kind::any || sent.kind == EventTarget::Kind::any) return true;
    return wanted == sent;
}

}  // namespace

std::expected<void, std::string> check_event_name(std::string_view name) {
    if (name.empty()) return std::unexpected(std::string("the event name is empty"));
    if (!std::ranges::all_of(name, allowed_in_event_name)) {
        return std::unexpected("invalid event name " + script_json(std::string(name)) +
                               ": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed");
    }
    return {};
}

std::expected<EventId, std::string> EventHub::listen(std::string event, EventTarget target, std::string webview,
                                                     std::string document, std::uint64_t callback) {
    if (auto valid = check_event_name(event); !valid) return std::unexpected(valid.error());
    // Checked before the insert, so the count can reach max_listeners_per_webview but never pass
    // it.
    if (listener_count(webview) >= max_listeners_per_webview) {
        return std::unexpected("too many event listeners: this page holds " +
                               std::to_string(max_listeners_per_webview) +
                               ", the most a page may; unlisten some first");
    }
    const EventId id = next_id_++;
    ++per_webview_[webview];
    listeners_.push_back({std::move(event), std::move(target), std::move(webview), std::move(document), callback, id});
    return id;
}

void EventHub::unlisten(std::string_view event, EventId id) {
    std::erase_if(listeners_, [&](const Listener& held) {
        // Both the id and the event name must match; a mismatched or stale id removes nothing.
        if (held.id != id || held.event != event) return false;
        // Runs inside the predicate, so each removed listener lowers its web view's count by one.
        forget(held);
        return true;
    });
}

void EventHub::forget_webview(std::string_view webview) {
    std::erase_if(listeners_, [&](const Listener& held) { return held.webview == webview; });
    // The whole count goes at once, since every listener of the web view was just erased.
    if (auto count = per_webview_.find(webview); count != per_webview_.end()) per_webview_.erase(count);
}

void EventHub::forget(const Listener& listener) {
    auto count = per_webview_.find(listener.webview);
    // An entry that drops to zero is erased, so per_webview_ holds only web views that have
    // listeners.
    if (count != per_webview_.end() && --count->second == 0) per_webview_.erase(count);
}

std::size_t EventHub::listener_count(std::string_view webview) const {
    auto count = per_webview_.find(webview);
    return count == per_webview_.end() ? 0 : count->second;
}

std::vector<EventDelivery> EventHub::emit_to(const EventTarget& target, std::string_view event,
                                             const nlohmann::json& payload) const {
    struct Reached {
        std::string_view webview;
        std::string_view document;
        std::vector<HandlerCall> handlers;
    };
    std::vector<Reached> reached;
    for (const Listener& listener : listeners_) {
        if (listener.event != event || !listens_for(listener.target, target)) continue;
        // A linear search over the documents reached so far keeps first-registration order;
        // Reached holds views into listeners_, which stay valid because this method is const.
        auto found = std::ranges::find_if(reached, [&](const Reached& view) {
            return view.webview == listener.webview && view.document == listener.document;
        });
        if (found == reached.end()) {
            found = reached.insert(reached.end(), Reached{listener.webview, listener.document, {}});
        }
        found->handlers.push_back({listener.callback, listener.id});
    }
    std::vector<EventDelivery> deliveries;
    if (reached.empty()) return deliveries;
    // Serialised once and reused for each document's script; with no listeners reached, nothing is
    // serialised.
    const std::string payload_json = script_json(payload);
    for (const Reached& view : reached) {
        deliveries.push_back(
            {std::string(view.webview), event_delivery_script(view.document, event, view.handlers, payload_json)});
    }
    return deliveries;
}

}  // namespace tenon
