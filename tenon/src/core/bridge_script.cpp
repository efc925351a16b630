#include "core/bridge_script.hpp"

#include <string_view>

#include "core/bridge_protocol.hpp"

namespace tenon {
namespace {

// The page and the bridge share only the document: a call goes in as the event "tenon:call"
// with the text "<road> <callback> <error> <escaped command> <arguments>", an answer comes out
// as "tenon:answer" with "<handler> <JSON>", and shell events as "tenon:event" with
// "<event> <handler>:<listener>,... <payload JSON>". A frame of another origin cannot dispatch
// events on this document, and the page's own scripts hold nothing worth stealing.
//
// Everything the API uses is taken before the page's own scripts run, so that a page that later
// replaces JSON, Map or dispatchEvent breaks only itself.
constexpr std::string_view page_api_template = R"js((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'tenon')) return;
  const doc = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const CustomEventOriginal = CustomEvent;
  const PromiseOriginal = Promise;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const later = setTimeout;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;

  const handlers = new Map();
  let nextId = 1;

  function handler(fn, options) {
    if (typeof fn !== 'function') throw new TypeError('window.tenon.handler needs a function');
    const once = options !== null && typeof options === 'object' && Boolean(options.once);
    const id = nextId++;
    mapSet.call(handlers, id, { __proto__: null, fn: fn, once: once });
    return id;
  }

  function releaseHandler(id) {
    mapDelete.call(handlers, id);
  }

  function run(id, value) {
    const entry = mapGet.call(handlers, id);
    if (entry === undefined) return;
    if (entry.once) mapDelete.call(handlers, id);
    try {
      entry.fn(value);
    } catch (failure) {
      // Reported like any uncaught error, without stopping the other handlers.
      later(() => { throw failure; });
    }
  }

  // One entry per call, under its callback id; the error id is the next one.
  const calls = new Map();

  // Each call's garbage is collected on the page's thread, so a call makes no more than it must:
  // no object for absent arguments, one escaping per command name in a row.
  let lastCommand = null;
  let lastEscaped = '';

  function invoke(command, args, options) {
    return new PromiseOriginal((resolve, reject) => {
      const id = nextId;
      nextId += 2;
      let request;
      try {
        const body = args === undefined ? '{}' : stringify(args);
        const road = options !== null && typeof options === 'object' && options.transport === 'scheme' ? 's' : 'm';
        if (typeof command !== 'string' || command !== lastCommand) {
          lastEscaped = encode(String(command));
          lastCommand = typeof command === 'string' ? command : null;
        }
        request = road + ' ' + id + ' ' + (id + 1) + ' ' + lastEscaped + ' ' + String(body);
      } catch (failure) {
        reject(String(failure));
        return;
      }
      mapSet.call(calls, id, { __proto__: null, resolve: resolve, reject: reject });
      dispatch.call(doc, new CustomEventOriginal('tenon:call', { detail: request }));
    });
  }

  // "<callback id> <JSON>" resolves the call, "<error id> <JSON text>" rejects it.
  listen.call(doc, 'tenon:answer', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const space = indexOf.call(detail, ' ');
    const id = +slice.call(detail, 0, space);
    const answered = mapGet.call(calls, id);
    const key = answered !== undefined ? id : id - 1;
    const entry = answered !== undefined ? answered : mapGet.call(calls, key);
    if (entry === undefined) return;
    mapDelete.call(calls, key);
    const value = parse(slice.call(detail, space + 1));
    if (answered !== undefined) entry.resolve(value);
    else entry.reject(value);
  });

  listen.call(doc, 'tenon:event', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const first = indexOf.call(detail, ' ');
    const second = indexOf.call(detail, ' ', first + 1);
    const name = slice.call(detail, 0, first);
    const payload = parse(slice.call(detail, second + 1));
    let at = first + 1;
    while (at < second) {
      let end = indexOf.call(detail, ',', at);
      if (end < 0 || end > second) end = second;
      const colon = indexOf.call(detail, ':', at);
      run(+slice.call(detail, at, colon), { event: name, id: +slice.call(detail, colon + 1, end), payload: payload });
      at = end + 1;
    }
  });

  const api = Object.freeze({ invoke: invoke, handler: handler, releaseHandler: releaseHandler });
  Object.defineProperty(window, 'tenon', { value: api, writable: false, configurable: false, enumerable: true });

  // Pressing the primary button on an element marked as a drag region moves the window; a
  // double click toggles maximisation.
  const DRAG_REGION = 'data-tenon-drag-region';
  listen.call(doc, 'mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(DRAG_REGION)) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(command).catch(() => {});
  }, true);
})();
)js";

// Runs in a world of its own: the page's scripts see neither its key nor its way to the shell.
constexpr std::string_view bridge_template = R"js((function () {
  'use strict';
  const post = (@POST@);
  const SCHEME = '@SCHEME@';
  const LIMIT = @LIMIT@;
  const LIMIT_TEXT = '@LIMIT_TEXT@';

  let key = null;
  const keyReady = post('key ' + location.origin).then((given) => { key = given; return given; });

  function answer(id, json) {
    document.dispatchEvent(new CustomEvent('tenon:answer', { detail: id + ' ' + json }));
  }
  function fail(id, text) {
    answer(id, JSON.stringify(String(text)));
  }

  // One text, "<key> <body>": an array would cost a conversion per element on both sides of the
  // process boundary. The shell settles the reply with the answer's JSON text or with
  // {error: text}; a call it drops is never answered.
  function ignore() {}

  function viaMessage(given, body, callback, error) {
    post(given + ' ' + body).then((reply) => {
      if (typeof reply === 'string') answer(callback, reply);
      else if (reply !== null && typeof reply === 'object') fail(error, reply.error);
    }, ignore);
  }

  function viaScheme(given, callback, error, command, args) {
    fetch(SCHEME + command, {
      method: 'POST',
      cache: 'no-store',
      headers: { 'Tenon-Call': given + ' ' + callback + ' ' + error },
      body: args,
    }).then((response) => response.text().then((text) => {
      if (response.ok) answer(callback, text);
      else fail(error, text);
    }), () => fail(error, 'the shell did not answer over its scheme'));
  }

  document.addEventListener('tenon:call', (event) => {
    const request = event.detail;
    if (typeof request !== 'string') return;
    const road = request.indexOf(' ');
    const afterCallback = request.indexOf(' ', road + 1);
    const afterError = request.indexOf(' ', afterCallback + 1);
    const afterCommand = request.indexOf(' ', afterError + 1);
    if (road < 0 || afterCallback < 0 || afterError < 0 || afterCommand < 0) return;
    const callback = request.slice(road + 1, afterCallback);
    const error = request.slice(afterCallback + 1, afterError);
    // Each UTF-16 unit is at least one byte, so this many units are too many bytes for sure.
    if (request.length - afterCommand - 1 > LIMIT) {
      fail(error, LIMIT_TEXT);
      return;
    }
    if (key !== null) send(key, request, road, callback, error, afterError, afterCommand);
    else keyReady.then((given) => send(given, request, road, callback, error, afterError, afterCommand), ignore);
  });

  function send(given, request, road, callback, error, afterError, afterCommand) {
    if (road === 1 && request.charCodeAt(0) === 115 /* 's' */) {
      viaScheme(given, callback, error, request.slice(afterError + 1, afterCommand), request.slice(afterCommand + 1));
    } else {
      viaMessage(given, request.slice(road + 1), callback, error);
    }
  }
})();
)js";

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    text.replace(text.find(placeholder), placeholder.size(), value);
}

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

std::string page_api_script() { return std::string(page_api_template); }

std::string bridge_script(const BridgeEngine& engine) {
    std::string script(bridge_template);
    replace(script, "@POST@", engine.post_message);
    replace(script, "@SCHEME@", engine.scheme_base);
    replace(script, "@LIMIT@", std::to_string(max_call_bytes));
    replace(script, "@LIMIT_TEXT@", call_limit_text());
    return script;
}

std::string event_delivery_script(std::string_view event, std::span<const HandlerCall> handlers,
                                  std::string_view payload_json) {
    std::string detail;
    detail.reserve(event.size() + 24 * handlers.size() + payload_json.size() + 2);
    detail += event;
    detail += ' ';
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        if (i != 0) detail += ',';
        detail += std::to_string(handlers[i].handler) + ':' + std::to_string(handlers[i].event_id);
    }
    detail += ' ';
    detail += payload_json;

    std::string script = "document.dispatchEvent(new CustomEvent('tenon:event', { detail: ";
    script.reserve(script.size() + 2 * detail.size() + 8);
    append_quoted(script, detail);
    script += " }));";
    return script;
}

}  // namespace tenon
