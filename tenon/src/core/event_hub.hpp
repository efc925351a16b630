#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tenon {

using EventId = std::uint32_t;

// Whom an event is for, or which events a listener wants: every target, the application
// itself, or the window or web view of one label.
struct EventTarget {
    enum class Kind { any, app, label };
    Kind kind = Kind::any;
    std::string label;  // for Kind::label

    static EventTarget any() { return {}; }
    static EventTarget app() { return {Kind::app, {}}; }
    static EventTarget of_label(std::string label) { return {Kind::label, std::move(label)}; }
    bool operator==(const EventTarget&) const = default;
};

// One script for one web view: it hands an event to every page handler there that hears it.
struct EventDelivery {
    std::string webview;
    std::string script;
    bool operator==(const EventDelivery&) const = default;
};

// Listeners one web view may hold: far more than any page registers, few enough that one
// delivery script stays a few hundred kilobytes.
inline constexpr std::size_t max_listeners_per_webview = 10000;

// Names keep to letters, digits, "-", "/", ":" and "_" so that they read the same in every page
// and can never break out of the delivery script.
[[nodiscard]] std::expected<void, std::string> check_event_name(std::string_view name);

// The page listeners of every web view, by event name. Belongs to the main thread.
class EventHub {
public:
    // `callback` is the page callback id that the bridge made in the document `document` (its
    // token) of `webview`, and only that document hears it; refused once the web view holds
    // max_listeners_per_webview.
    [[nodiscard]] std::expected<EventId, std::string> listen(std::string event, EventTarget target, std::string webview,
                                                             std::string document, std::uint64_t callback);
    // Removing a listener that is gone already is no error: a page may clean up twice.
    void unlisten(std::string_view event, EventId id);
    // A page that goes away (closed or navigated) takes its callbacks with it.
    void forget_webview(std::string_view webview);

    // To the listeners of `event` that listen for `target` or for every target (all of them when
    // `target` is every target): one delivery per document, in the order each first registered,
    // with the payload serialised once.
    std::vector<EventDelivery> emit_to(const EventTarget& target, std::string_view event,
                                       const nlohmann::json& payload) const;

    std::size_t listener_count() const { return listeners_.size(); }
    std::size_t listener_count(std::string_view webview) const;

private:
    struct Listener {
        std::string event;
        EventTarget target;
        std::string webview;
        std::string document;
        std::uint64_t callback = 0;
        EventId id = 0;
    };

    void forget(const Listener& listener);

    EventId next_id_ = 1;
    std::vector<Listener> listeners_;  // in the order they were registered
    std::map<std::string, std::size_t, std::less<>> per_webview_;
};

}  // namespace tenon
