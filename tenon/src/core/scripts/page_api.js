// The page API, run with the page's own scripts at document start; it holds no secret.
//
// The page and the bridge share only the document: a call goes in as the event `wire.call`
// with the text "<transport> <callback> <error> <escaped command> <arguments>", an answer comes out
// as `wire.answer` with "<handler> <JSON>", and shell events as `wire.event` with
// "<event> <handler>:<listener>,... <payload JSON>". A frame of another origin cannot dispatch
// events on this document, and the page's own scripts hold nothing worth stealing.
//
// Everything the API uses is taken before the page's own scripts run, so that a page that later
// replaces JSON, Map or dispatchEvent breaks only itself.
(function (wire) {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'tenon')) return;
  const CALL = wire.call;
  const ANSWER = wire.answer;
  const EVENT = wire.event;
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
        const transport = options !== null && typeof options === 'object' && options.transport === 'scheme' ? 's' : 'm';
        if (typeof command !== 'string' || command !== lastCommand) {
          lastEscaped = encode(String(command));
          lastCommand = typeof command === 'string' ? command : null;
        }
        request = transport + ' ' + id + ' ' + (id + 1) + ' ' + lastEscaped + ' ' + String(body);
      } catch (failure) {
        reject(String(failure));
        return;
      }
      mapSet.call(calls, id, { __proto__: null, resolve: resolve, reject: reject });
      dispatch.call(doc, new CustomEventOriginal(CALL, { detail: request }));
    });
  }

  // "<callback id> <JSON>" resolves the call, "<error id> <JSON text>" rejects it.
  listen.call(doc, ANSWER, (event) => {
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

  listen.call(doc, EVENT, (event) => {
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
})
