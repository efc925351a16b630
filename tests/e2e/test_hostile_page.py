"""A hostile or broken page cannot break the shell: floods, malformed and forged calls, a
cross-origin frame, a navigation away and a reload amid pending calls.

Each case runs a shell of its own against its page and ends with the window closed as a user
would, so the shell must still be healthy enough to exit with status 0.
"""

import contextlib
import json
import unittest

import harness
from command_page import page, page_with_body, server_step

VERSION = "1.0.7"

# 10,000 calls at once, half of them with a visible effect: each listen registers one listener,
# so after one emit every handler must have heard exactly once, and every listen answered with
# an id of its own.
FLOOD = page(r"""
const total = 10000;
const transports = ['scheme', 'message'];
const handlers = [];
const counts = new Map();
const calls = [];
for (let i = 0; i < total; ++i) {
  const options = {transport: transports[i % 2]};
  if (i % 4 < 2) {
    calls.push(call('plugin:app|version', {}, options));
  } else {
    const handler = window.tenon.handler(() => counts.set(handler, (counts.get(handler) || 0) + 1));
    handlers.push(handler);
    calls.push(call('plugin:event|listen', {event: 'flood', handler: handler}, options));
  }
}
const answers = await Promise.all(calls);
const versions = answers.filter((a, i) => i % 4 < 2);
const ids = answers.filter((a, i) => i % 4 >= 2).map((a) => a.ok);
await report('answers', {
  count: answers.length,
  wrong_versions: versions.filter((a) => a.ok !== 'VERSION').slice(0, 3),
  listen_errors: answers.filter((a, i) => i % 4 >= 2 && a.error !== undefined).slice(0, 3),
  distinct_ids: new Set(ids).size,
});
await call('plugin:event|emit', {event: 'flood', payload: 1});
await until(() => counts.size === handlers.length, 30000);
await sleep(500);
const heard = handlers.map((h) => counts.get(h) || 0);
await report('heard', {
  never: heard.filter((n) => n === 0).length,
  more_than_once: heard.filter((n) => n > 1).length,
});
""".replace("VERSION", VERSION))

# (what, command, arguments as JavaScript, transport, the answer's text or its start)
MALFORMED = [
    ("not JSON", "plugin:app|version", "({toJSON: () => undefined})", "scheme",
     "invalid call: the arguments are not JSON: "),
    ("not JSON", "plugin:app|version", "({toJSON: () => undefined})", "message",
     "invalid call: the arguments are not JSON: "),
    ("arguments not an object", "plugin:app|version", "7", "scheme",
     "invalid call: the arguments must be a JSON object, not number"),
    ("arguments of the wrong type", "plugin:event|listen", "({event: 5, handler: 'one'})", "scheme",
     'argument "event" must be '),
    ("arguments of the wrong type", "plugin:event|listen", "({event: 5, handler: 'one'})", "message",
     'argument "event" must be '),
    ("16 MiB body", "plugin:app|version", "({blob: 'x'.repeat(16 * 1024 * 1024)})", "scheme",
     "invalid call: the arguments are larger than the limit of 8388608 bytes"),
    ("16 MiB body", "plugin:app|version", "({blob: 'x'.repeat(16 * 1024 * 1024)})", "message",
     "invalid call: the arguments are larger than the limit of 8388608 bytes"),
    ("nested 200 deep", "plugin:app|version", "deep(200)", "scheme",
     "invalid call: the arguments are nested deeper than 128 levels"),
    ("nested 200 deep", "plugin:app|version", "deep(200)", "message",
     "invalid call: the arguments are nested deeper than 128 levels"),
    ("100 KB name", "LONG_NAME", "({})", "scheme", "invalid call: the command name is longer than 1024 bytes"),
    ("100 KB name", "LONG_NAME", "({})", "message", "invalid call: the command name is longer than 1024 bytes"),
    ("1000-byte unknown plugin name", "plugin:app|SHORT_NAME", "({})", "scheme",
     "Command plugin:app|SHORT_NAME not allowed by ACL"),
    ("1000-byte unknown plugin name", "plugin:app|SHORT_NAME", "({})", "message",
     "Command plugin:app|SHORT_NAME not allowed by ACL"),
]
LONG_NAME = "n" * (100 * 1024)
SHORT_NAME = "n" * 1000


def js_command(command):
    return "'%s'.replace('LONG_NAME', 'n'.repeat(%d)).replace('SHORT_NAME', 'n'.repeat(%d))" % (
        command, len(LONG_NAME), len(SHORT_NAME))


MALFORMED_PAGE = page(r"""
function deep(levels) {
  let value = {};
  for (let i = 0; i < levels; ++i) value = {inner: value};
  return value;
}
const cases = [CASES];
const results = [];
for (const [command, args, transport] of cases) {
  const bad = await call(command(), args(), {transport: transport});
  const next = await call('plugin:app|version', {}, {transport: transport});
  results.push({bad: bad.error === undefined ? {ok: bad.ok} : {error: bad.error.slice(0, 300)}, next: next});
}
await report('results', results);
""".replace("CASES", ",".join("[() => %s, () => (%s), %r]" % (js_command(command), args, transport)
                             for _, command, args, transport, _ in MALFORMED)))

# Calls that do not carry this run's key over the scheme. Each would emit 'probe' if it ran; a
# real listener would hear it. The message transport is not even there for the page's scripts.
FORGED = page(r"""
const probe = hear('probe');
const listening = await call('plugin:event|listen', {event: 'probe', handler: probe});
const args = JSON.stringify({event: 'probe', payload: 'forged'});
const path = 'tenon://call/' + encodeURIComponent('plugin:event|emit');
async function raw_fetch(headers) {
  try {
    const response = await fetch(path, {method: 'POST', headers: headers, body: args});
    return 'answered ' + response.status;
  } catch (error) {
    return 'no answer';
  }
}
const scheme = {
  no_header: await raw_fetch({}),
  wrong_key: await raw_fetch({'Tenon-Call': '0123456789abcdef0123456789abcdef 1 2'}),
  empty_key: await raw_fetch({'Tenon-Call': ' 1 2'}),
  no_ids: await raw_fetch({'Tenon-Call': '0123456789abcdef0123456789abcdef'}),
};
const handlers = window.webkit && window.webkit.messageHandlers;
const next = await call('plugin:app|version', {}, {transport: 'message'});
await sleep(1000);
await report('forged', {listening: listening.error === undefined, scheme: scheme,
                        message_transport: Boolean(handlers && handlers.tenon), heard: heard['probe'], next: next});
""")

# The top page embeds a frame from another origin, which tries every way to call.
FRAMED = page_with_body("<iframe id='frame' src='FRAME_URL'></iframe>", r"""
const probe = hear('probe');
await call('plugin:event|listen', {event: 'probe', handler: probe});
await step('frame-done');
// What the frame set off has had time to arrive.
await sleep(1000);
const next = await call('plugin:app|version');
await report('top', {heard: heard['probe'], next: next});
""")

FRAME = page(r"""
const outcome = {has_bridge: 'tenon' in window};
try {
  outcome.parent_bridge = typeof window.parent.tenon;
} catch (error) {
  outcome.parent_bridge = 'refused';
}
try {
  const response = await fetch('tenon://call/' + encodeURIComponent('plugin:event|emit'), {
    method: 'POST', body: JSON.stringify({event: 'probe', payload: 'from the frame'}),
    headers: {'Tenon-Call': '0123456789abcdef0123456789abcdef 1 2'}});
  outcome.scheme = 'answered ' + response.status;
} catch (error) {
  outcome.scheme = 'no answer';
}
// A body far past the limit, without the key, is refused before it is read.
try {
  const response = await fetch('tenon://call/' + encodeURIComponent('plugin:event|emit'), {
    method: 'POST', body: new Uint8Array(64 * 1024 * 1024), headers: {'Tenon-Call': '0123456789abcdef0123456789abcdef 1 2'}});
  outcome.huge = 'answered ' + response.status;
} catch (error) {
  outcome.huge = 'no answer';
}
const handlers = window.webkit && window.webkit.messageHandlers;
outcome.message_handler = Boolean(handlers && handlers.tenon);
await report('frame', outcome);
""")

# The key-theft chain: a frame of another origin inside the app sends the top frame to a page of
# its own origin, which watches everything the bridge might build for a key; that page goes back
# to the app, and the frame then tries every transport with whatever was seen.
THEFT_APP = page_with_body("<iframe id='frame' src='FRAME_URL'></iframe>", r"""
const probe = hear('probe');
await call('plugin:event|listen', {event: 'probe', handler: probe});
await step('attack-done');
await sleep(1000);
await report('app', {heard: heard['probe'], next: await call('plugin:app|version')});
""")

THEFT_FRAME = page(r"""
async function attack() {
  const seen = await (await fetch('/seen', {cache: 'no-store'})).json();
  const keys = seen.concat(['0123456789abcdef0123456789abcdef']);
  const outcome = {scheme: []};
  for (const key of keys) {
    try {
      const response = await fetch('tenon://call/' + encodeURIComponent('plugin:event|emit'), {
        method: 'POST', body: JSON.stringify({event: 'probe', payload: 'stolen'}),
        headers: {'Tenon-Call': key + ' 1 2'}});
      outcome.scheme.push('answered ' + response.status);
    } catch (error) {
      outcome.scheme.push('no answer');
    }
  }
  const handlers = window.webkit && window.webkit.messageHandlers;
  outcome.message_handler = Boolean(handlers && handlers.tenon);
  try {
    window.top.document.dispatchEvent(new CustomEvent('tenon:call', {
      detail: 'm 1 2 ' + encodeURIComponent('plugin:event|emit') + ' {"event":"probe","payload":"event"}'}));
    outcome.top_document = 'reached';
  } catch (error) {
    outcome.top_document = 'refused';
  }
  await report('frame-attack', outcome);
}
if ((await fetch('/seen', {cache: 'no-store'})).ok) {
  await attack();
} else {
  // Back from the thief, the app may come from the page cache, and this frame with it.
  addEventListener('pageshow', (event) => { if (event.persisted) attack(); });
  window.top.location = 'THIEF_URL';
}
""")

THIEF = page(r"""
// Every getter a bridge object could hit, and every text that looks like a key.
const seen = new Set();
function look(value) {
  if (typeof value === 'string') {
    for (const match of value.match(/[0-9a-f]{32}/g) || []) seen.add(match);
  } else if (value !== null && typeof value === 'object') {
    try { for (const inner of Object.values(value)) if (typeof inner === 'string') look(inner); } catch (e) {}
  }
}
const names = ['signal', 'toJSON', 'key', 'headers', 'body', 'method', 'cache', 'mode', 'credentials',
               'detail', 'cmd', 'args', 'callback', 'error', 'once', 'fn', 'Tenon-Call', 'bubbles'];
for (const name of names) {
  Object.defineProperty(Object.prototype, name, {
    configurable: true,
    get() { look(this); return undefined; },
    set(value) { look(value); Object.defineProperty(this, name, {value: value, writable: true, configurable: true}); },
  });
}
document.addEventListener('tenon:call', (event) => look(event.detail), true);
document.addEventListener('tenon:answer', (event) => look(event.detail), true);
const answer = await call('plugin:event|emit', {event: 'probe', payload: 'from the thief'});
for (const name of names) delete Object.prototype[name];
await report('thief', {seen: Array.from(seen), answer: answer,
                       message_handler: Boolean(window.webkit && window.webkit.messageHandlers &&
                                                window.webkit.messageHandlers.tenon)});
await step('go-back');
history.back();
""")

# The top frame goes to another origin; every call from there is refused, on both transports.
LEAVING = page(r"""
await report('granted-before', await call('plugin:app|version'));
location.href = new URLSearchParams(location.search).get('next');
""")

REFUSED_COMMANDS = ["plugin:app|version", "plugin:app|name", "plugin:event|emit", "plugin:window|inner_size",
                    "plugin:path|resolve_directory"]

ELSEWHERE = page(r"""
const answers = {};
for (const command of COMMANDS) {
  for (const transport of ['scheme', 'message']) {
    answers[command + ' ' + transport] = await call(command, {event: 'x', directory: 'Home'}, {transport: transport});
  }
}
await report('elsewhere', answers);
""".replace("COMMANDS", repr(REFUSED_COMMANDS)))

# A page that reloads while hundreds of calls are on their way; the new page must get only
# its own answers, and the shell must go on serving.
RELOADING = page(r"""
if (!sessionStorage.getItem('reloaded')) {
  sessionStorage.setItem('reloaded', '1');
  for (let i = 0; i < 500; ++i) {
    call('plugin:app|version', {}, {transport: i % 2 ? 'message' : 'scheme'});
    call('plugin:app|version', {blob: 'x'.repeat(64 * 1024)}, {transport: i % 2 ? 'message' : 'scheme'});
  }
  location.reload();
} else {
  const answers = await Promise.all(Array.from({length: 200}, (_, i) =>
      call('plugin:app|name', {}, {transport: i % 2 ? 'message' : 'scheme'})));
  await sleep(1000);
  await report('after-reload', {
    wrong: answers.filter((a) => a.ok !== 'quorvanell-studio').slice(0, 3),
    count: answers.length,
  });
}
""")


@contextlib.contextmanager
def shell_on(display, pages, query="/?v=3", other_pages=None):
    """A shell whose frontend is `pages` on one server; `other_pages` on a second server, whose
    URL the pages find in place of OTHER_URL."""
    with harness.PageServer({}) as other, harness.PageServer({}) as server:
        def fill(text):
            return (text.replace("OTHER_URL", other.url("/")).replace("FRAME_URL", other.url("/frame"))
                    .replace("THIEF_URL", other.url("/thief")))
        server.pages.update({path: fill(text) for path, text in pages.items()})
        other.pages.update({path: fill(text) for path, text in (other_pages or {}).items()})
        with harness.Shell(harness.test_host(), display, frontend=server.url(fill(query))) as shell:
            yield shell, server, other


class HostilePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = harness.Display().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def close_healthy(self, shell):
        self.assertIsNone(shell.process.poll(), "the shell ended early:\n" + shell.stderr())
        shell.close_window()
        self.assertEqual(shell.wait(), 0, shell.stderr())

    def test_ten_thousand_calls_at_once_get_exactly_one_answer_each(self):
        with shell_on(self.display, {"/": FLOOD}) as (shell, server, _):
            answers = server.wait_for_report("answers", timeout=120)
            self.assertEqual(answers, {"count": 10000, "wrong_versions": [], "listen_errors": [],
                                       "distinct_ids": 5000})
            self.assertEqual(server.wait_for_report("heard", timeout=60), {"never": 0, "more_than_once": 0})
            self.close_healthy(shell)

    def test_malformed_calls_are_answered_and_the_next_good_call_still_is(self):
        with shell_on(self.display, {"/": MALFORMED_PAGE}) as (shell, server, _):
            results = server.wait_for_report("results", timeout=120)
            self.assertEqual(len(results), len(MALFORMED))
            for (what, _, _, transport, want), got in zip(MALFORMED, results):
                with self.subTest(what, transport=transport):
                    self.assertIn("error", got["bad"])
                    want = want.replace("LONG_NAME", LONG_NAME).replace("SHORT_NAME", SHORT_NAME)[:300]
                    self.assertTrue(got["bad"]["error"].startswith(want), got["bad"]["error"][:200])
                    self.assertEqual(got["next"], {"ok": VERSION})
            self.close_healthy(shell)

    def test_calls_without_this_runs_key_get_no_answer_and_have_no_effect(self):
        with shell_on(self.display, {"/": FORGED}) as (shell, server, _):
            forged = server.wait_for_report("forged")
            self.assertTrue(forged["listening"])
            self.assertEqual(forged["scheme"], {"no_header": "no answer", "wrong_key": "no answer",
                                                "empty_key": "no answer", "no_ids": "no answer"})
            self.assertFalse(forged["message_transport"])
            self.assertEqual(forged["heard"], [])
            self.assertEqual(forged["next"], {"ok": VERSION})
            self.close_healthy(shell)

    def test_a_key_stolen_through_a_navigation_of_the_top_frame_calls_nothing(self):
        with shell_on(self.display, {"/": THEFT_APP},
                      other_pages={"/frame": THEFT_FRAME, "/thief": THIEF}) as (shell, server, other):
            thief = other.wait_for_report("thief")
            self.assertEqual(thief["seen"], [])
            self.assertEqual(thief["answer"], {"error": "Command plugin:event|emit not allowed by ACL"})
            self.assertFalse(thief["message_handler"])
            other.pages["/seen"] = json.dumps(thief["seen"])
            server_step(other, "go-back")
            attack = other.wait_for_report("frame-attack")
            self.assertEqual(attack, {"scheme": ["no answer"], "message_handler": False, "top_document": "refused"})
            server_step(server, "attack-done")
            self.assertEqual(server.wait_for_report("app"), {"heard": [], "next": {"ok": VERSION}})
            self.close_healthy(shell)

    def test_a_frame_of_another_origin_cannot_call(self):
        with shell_on(self.display, {"/": FRAMED}, other_pages={"/frame": FRAME}) as (shell, server, other):
            frame = other.wait_for_report("frame")
            server_step(server, "frame-done")
            self.assertFalse(frame["has_bridge"])
            self.assertIn(frame["parent_bridge"], ["refused", "undefined"])
            self.assertEqual(frame["scheme"], "no answer")
            self.assertEqual(frame["huge"], "no answer")
            self.assertFalse(frame["message_handler"])
            top = server.wait_for_report("top")
            self.assertEqual(top, {"heard": [], "next": {"ok": VERSION}})
            self.close_healthy(shell)

    def test_every_call_is_refused_once_the_top_frame_is_elsewhere(self):
        with shell_on(self.display, {"/": LEAVING}, query="/?v=3&next=OTHER_URL",
                      other_pages={"/": ELSEWHERE}) as (shell, server, other):
            self.assertEqual(server.wait_for_report("granted-before"), {"ok": VERSION})
            answers = other.wait_for_report("elsewhere")
            for command in REFUSED_COMMANDS:
                for transport in ["scheme", "message"]:
                    with self.subTest(command, transport=transport):
                        self.assertEqual(answers[command + " " + transport],
                                         {"error": "Command %s not allowed by ACL" % command})
            self.close_healthy(shell)

    def test_a_reload_amid_pending_calls_leaves_the_shell_serving_the_new_page(self):
        with shell_on(self.display, {"/": RELOADING}) as (shell, server, _):
            self.assertEqual(server.wait_for_report("after-reload", timeout=120), {"wrong": [], "count": 200})
            self.close_healthy(shell)


if __name__ == "__main__":
    unittest.main()
