#include "core/bridge_script.hpp"

#include <string_view>

namespace tenon {
namespace {

// Everything the bridge uses is taken from the page's globals before the page's own scripts
// run, so that a page that later replaces fetch or JSON cannot reach into the bridge.
constexpr std::string_view bridge_template = R"js((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'tenon')) return;
  const KEY = '@KEY@';
  const fetchOriginal = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const PromiseOriginal = Promise;
  const then = Promise.prototype.then;
  const MapOriginal = Map;
  const handlers = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tenon;
  const postMessage = handlers ? handlers.postMessage.bind(handlers) : null;

  const callbacks = new MapOriginal();
  let nextId = 1;

  function transformCallback(fn, once = false) {
    const id = nextId++;
    callbacks.set(id, { fn, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(id, payload) {
    const entry = callbacks.get(id);
    if (entry === undefined) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(payload);
  }

  function invoke(command, args = {}, options = {}) {
    return new PromiseOriginal((resolve, reject) => {
      let error = 0;
      const callback = transformCallback((answer) => { unregisterCallback(error); resolve(answer); }, true);
      error = transformCallback((message) => { unregisterCallback(callback); reject(message); }, true);
      let body;
      try {
        body = stringify(args);
      } catch (failure) {
        deliver(error, String(failure));
        return;
      }
      const viaMessage = () => {
        if (postMessage === null) {
          deliver(error, 'the shell cannot be reached from this page');
          return;
        }
        // The shell settles postMessage's promise with the answer's JSON text or {error: text}.
        const reply = postMessage(stringify({ cmd: String(command), args: args, callback: callback, error: error, key: KEY }));
        then.call(reply, (answer) => {
          if (typeof answer !== 'string') {
            deliver(error, answer !== null && typeof answer === 'object' ? answer.error : String(answer));
            return;
          }
          let value;
          try {
            value = parse(answer);
          } catch (failure) {
            deliver(error, 'the shell answered with text that is not JSON');
            return;
          }
          deliver(callback, value);
        }, (failure) => deliver(error, String(failure)));
      };
      const transport = options !== null && typeof options === 'object' ? options.transport : undefined;
      if (transport === 'message') {
        viaMessage();
        return;
      }
      const fallback = transport === 'scheme'
        ? () => deliver(error, 'the shell did not answer over the ipc scheme')
        : viaMessage;
      fetchOriginal('ipc://localhost/' + encode(String(command)), {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          'Tenon-Invoke-Key': KEY,
          'Tenon-Callback': String(callback),
          'Tenon-Error': String(error),
        },
        body: body,
      }).then((response) => response.text().then((text) => {
        if (response.ok) {
          let answer;
          try {
            answer = parse(text);
          } catch (failure) {
            deliver(error, 'the shell answered with text that is not JSON');
            return;
          }
          deliver(callback, answer);
        } else {
          deliver(error, text);
        }
      }), fallback);
    });
  }

  const api = Object.freeze({
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    __deliver: deliver,
  });
  Object.defineProperty(window, 'tenon', { value: api, writable: false, configurable: false, enumerable: true });

  // Pressing the primary button on an element marked as a drag region moves the window; a
  // double click toggles maximisation.
  const DRAG_REGION = 'data-tenon-drag-region';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(DRAG_REGION)) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(command).catch(() => {});
  }, true);
})();
)js";

}  // namespace

namespace {

// `text` as a double-quoted script string. JSON made with ASCII escapes holds no raw line
// separators, so only quotes and backslashes need care.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string event_delivery_script(std::string_view event, std::span<const HandlerCall> handlers,
                                  std::string_view payload_json) {
    std::string script = "(function () { const payload = JSON.parse(";
    script.reserve(script.size() + payload_json.size() + 32 * handlers.size() + 256);
    append_quoted(script, payload_json);
    script += "); const event = ";
    append_quoted(script, event);
    script += "; for (const [handler, id] of [";
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        if (i != 0) script += ',';
        script += '[' + std::to_string(handlers[i].handler) + ',' + std::to_string(handlers[i].event_id) + ']';
    }
    script += "]) { try { window.tenon.__deliver(handler, {event, id, payload}); } catch (e) {} } })();";
    return script;
}

std::string bridge_script(const InvokeKey& key) {
    constexpr std::string_view placeholder = "@KEY@";
    std::string script(bridge_template);
    script.replace(script.find(placeholder), placeholder.size(), key.text());
    return script;
}

}  // namespace tenon
