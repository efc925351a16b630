// The bridge proper. It runs in a script world of its own: the page's scripts see neither its key
// nor its way to the shell, and share with it only the document's events (page_api.js).
//
// `post` sends one message to the shell and returns a promise of the shell's reply. Before its
// first call the bridge posts "<wire.handshake> <its document's own origin>" and is handed what
// its calls present: this run's key for that origin, wire.separator, and a token of this document
// alone. Every script that the shell evaluates here names the token, and is ignored unless it
// names this document's own, so nothing meant for the document before reaches this one. A page
// that never calls never asks, and the shell's side of the engine starts no script machinery for
// it.
(function (post, wire) {
  'use strict';
  const SCHEME = wire.scheme;
  const HEADER = wire.header;
  const LIMIT = wire.limit;
  const LIMIT_TEXT = wire.limitText;

  let key = null;
  let token = null;
  // Calls made before the handshake's answer, sent once it comes.
  let waiting = [];
  let asking = false;
  let round = 0;

  function handshake() {
    const mine = round;
    asking = true;
    post(wire.handshake + ' ' + location.origin).then((given) => {
      if (mine !== round || typeof given !== 'string') return;
      asking = false;
      key = given;
      token = given.slice(given.indexOf(wire.separator) + 1);
      const ready = waiting;
      waiting = [];
      for (const send of ready) send(given);
    }, () => {
      if (mine === round) asking = false;
    });
  }
  // A document back from the page cache was left by the shell: its next call asks again, as a
  // new document's would.
  window.addEventListener('pageshow', (event) => {
    if (!event.isTrusted || !event.persisted) return;
    ++round;
    key = null;
    token = null;
    asking = false;
    if (waiting.length > 0) handshake();
  });

  Object.defineProperty(globalThis, wire.deliver, {
    value: (to, detail) => {
      if (token === null || to !== token) return;
      document.dispatchEvent(new CustomEvent(wire.event, { detail: detail }));
    },
  });

  function answer(id, json) {
    document.dispatchEvent(new CustomEvent(wire.answer, { detail: id + ' ' + json }));
  }
  function fail(id, text) {
    answer(id, JSON.stringify(String(text)));
  }

  function ignore() {}

  // One text, "<key> <body>": an array would cost a conversion per element on both sides of the
  // process boundary. The shell settles the reply with the answer's JSON text or with
  // {error: text}; a call it drops is never answered.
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
      headers: { [HEADER]: given + ' ' + callback + ' ' + error },
      body: args,
    }).then((response) => response.text().then((text) => {
      if (response.ok) answer(callback, text);
      else fail(error, text);
    }), () => fail(error, 'the shell did not answer over its scheme'));
  }

  document.addEventListener(wire.call, (event) => {
    const request = event.detail;
    if (typeof request !== 'string') return;
    const afterTransport = request.indexOf(' ');
    const afterCallback = request.indexOf(' ', afterTransport + 1);
    const afterError = request.indexOf(' ', afterCallback + 1);
    const afterCommand = request.indexOf(' ', afterError + 1);
    if (afterTransport < 0 || afterCallback < 0 || afterError < 0 || afterCommand < 0) return;
    const callback = request.slice(afterTransport + 1, afterCallback);
    const error = request.slice(afterCallback + 1, afterError);
    // Each UTF-16 unit is at least one byte, so this many units are too many bytes for sure.
    if (request.length - afterCommand - 1 > LIMIT) {
      fail(error, LIMIT_TEXT);
      return;
    }
    if (key !== null) {
      send(key, request, afterTransport, callback, error, afterError, afterCommand);
      return;
    }
    waiting.push((given) => send(given, request, afterTransport, callback, error, afterError, afterCommand));
    if (!asking) handshake();
  });

  // A function of its own rather than a closure per call: each call's garbage is collected on
  // the page's thread.
  function send(given, request, afterTransport, callback, error, afterError, afterCommand) {
    if (afterTransport === 1 && request.charCodeAt(0) === 115 /* 's' */) {
      viaScheme(given, callback, error, request.slice(afterError + 1, afterCommand), request.slice(afterCommand + 1));
    } else {
      viaMessage(given, request.slice(afterTransport + 1), callback, error);
    }
  }
})
