#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/backend.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatch.hpp"
#include "core/download_source.hpp"
#include "tenon/shell_context.hpp"

namespace tenon {

// What happens to a window, as its backend saw it; the core turns each into a page event.
struct WindowResized { PhysicalSize size; };
struct WindowMoved { PhysicalPosition position; };
struct WindowFocused {};
struct WindowBlurred {};
struct WindowScaleChanged { double scale_factor = 1; PhysicalSize size; };
struct WindowThemeChanged { Theme theme = Theme::light; };
struct WindowCloseRequested {};
struct WindowDestroyed {};
// An item of a menu shown in the window; a predefined one carries what it stands for.
struct MenuItemActivated {
    std::uint32_t resource = 0;
    std::optional<PredefinedAction> action;
};

using WindowEvent = std::variant<WindowResized, WindowMoved, WindowFocused, WindowBlurred, WindowScaleChanged,
                                 WindowThemeChanged, WindowCloseRequested, WindowDestroyed, MenuItemActivated>;

// How a backend reports to the core: the one way up, implemented by the runtime. Everything runs
// on the main thread; windows are known by their labels.
class BackendHost {
public:
    virtual ~BackendHost() = default;

    // What the shell was built with: the bundle identifier names the web engine's profile.
    virtual const ShellContext& context() const = 0;

    virtual void window_created(std::string_view label) = 0;
    // The shell ends once the last window is gone.
    virtual void window_destroyed(std::string_view label) = 0;
    // A new document is shown, from `url`.
    virtual void page_committed(std::string_view label, std::string url) = 0;
    // The web view is on its way to `url`, or no longer on its way anywhere.
    virtual void navigation_pending(std::string_view label, std::optional<std::string> url) = 0;
    virtual void window_event(std::string_view label, const WindowEvent& event) = 0;
    // Whether a download that the window's web view started may go on: only one that the app's
    // own top document asked for.
    virtual bool download_allowed(std::string_view label, const DownloadRequest& request) const = 0;

    // --- page calls
    // What the calls of the document that the window's bridge world has just started present,
    // given the document's origin as its bridge world reports it: the local key only for the
    // frontend's origin, followed by a token new to this document, which from now on names the
    // window's current document.
    virtual std::string key_for_document(std::string_view label, std::string_view origin) = 0;
    // Whether a call presenting `key` may be heard from the window's page now: the key fits the
    // page's origin and names its current document. Transports ask before they read a call's body.
    virtual bool key_fits(std::string_view label, std::string_view key) const = 0;
    // Whether a request's engine-set `Origin` header names the origin of the window's page.
    virtual bool origin_header_fits(std::string_view label, std::string_view origin_header) const = 0;
    // A call arrived; `answer` is called once with its result unless the call is dropped (a key
    // that does not fit) or its page has gone by the time the answer is ready.
    virtual void page_call(std::string_view label, std::string_view key, std::expected<PageCall, std::string> call,
                           Answer answer) = 0;
};

}  // namespace tenon
