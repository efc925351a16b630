"""Nothing the shell sends to one document reaches the document that replaces it.

The app page listens to an event and keeps emitting it with a private payload, then leaves for a
foreign page on another port of 127.0.0.1: by itself, or because a foreign frame sets
`top.location`. The foreign page listens to the bridge's document events from its first script,
reports what it heard, and goes back to the app page for the next round.
"""

import unittest

import command_page
import harness

ROUNDS = 6  # alternating: the app page leaves by itself, then a foreign frame sends it away

APP = r"""
const params = new URLSearchParams(location.search);
const round = +(params.get('round') || 0);
let mine = 0;
await call('plugin:event|listen', {event: 'tick', handler: window.tenon.handler(() => { ++mine; })});
let sent = 0;
// Several emits in flight at every moment, up to the navigation and past it.
for (let lane = 0; lane < 16; ++lane) {
  (async () => {
    for (;;) await call('plugin:event|emit', {event: 'tick', payload: 'SECRET-' + round + '-' + sent++});
  })();
}
await until(() => mine >= 50, 20000);
await report('app-' + round, mine);
const next = 'FOREIGN/foreign?round=' + round;
if (round % 2 === 0) {
  location.href = next;
} else {
  const frame = document.createElement('iframe');
  frame.src = 'FOREIGN/framer?to=' + encodeURIComponent(next);
  document.body.appendChild(frame);
}
"""

FOREIGN = r"""<!doctype html><html><head><meta charset='utf-8'><script>
const heard = [];
document.addEventListener('tenon:event', (event) => heard.push(String(event.detail).slice(0, 80)));
window.addEventListener('tenon:event', (event) => heard.push('window: ' + String(event.detail).slice(0, 80)), true);
</script><script src='/harness.js'></script></head><body><script>
const round = +new URLSearchParams(location.search).get('round');
setTimeout(async () => {
  await report('heard-' + round, heard);
  if (round + 1 < ROUNDS) location.href = 'APP/?round=' + (round + 1);
}, 1500);
</script></body></html>"""

FRAMER = "<!doctype html><script>top.location = new URLSearchParams(location.search).get('to');</script>"


class DocumentIsolation(unittest.TestCase):
    def test_no_event_of_the_app_page_reaches_the_foreign_page_that_replaces_it(self):
        with harness.Display() as display, harness.PageServer({}) as foreign, harness.PageServer({}) as app:
            app.pages["/"] = command_page.page(APP.replace("FOREIGN", foreign.url("")))
            foreign.pages["/foreign"] = FOREIGN.replace("APP", app.url("")).replace("ROUNDS", str(ROUNDS))
            foreign.pages["/framer"] = FRAMER
            with harness.Shell(harness.test_host(), display, frontend=app.url("/?round=0")) as shell:
                heard = {}
                for round in range(ROUNDS):
                    self.assertGreaterEqual(app.wait_for_report("app-%d" % round), 50, "round %d" % round)
                    way = "left by itself" if round % 2 == 0 else "sent away by a foreign frame"
                    heard["round %d, %s" % (round, way)] = foreign.wait_for_report("heard-%d" % round)
                shell.close_window()
                self.assertEqual(shell.wait(), 0, shell.stderr())
        self.assertEqual({name: got for name, got in heard.items() if got}, {})


# The app page leaves and comes back from the page cache: it asks for its key again as a new
# document, and is heard and hears its own events as before.
RETURNING = r"""
const tick = async (round) => {
  let mine = 0;
  const handler = window.tenon.handler(() => { ++mine; });
  const listened = await settlesWithin(call('plugin:event|listen', {event: 'tick', handler: handler}), 5000);
  if (!listened.settled) return 'the listen was not answered';
  const emitted = await call('plugin:event|emit', {event: 'tick', payload: round});
  await until(() => mine > 0, 5000);
  return {emitted: emitted, heard: mine};
};
addEventListener('pageshow', async (event) => {
  if (event.persisted) await report('back', {persisted: true, after: await tick('after')});
});
await report('before', await tick('before'));
location.href = 'FOREIGN/away';
"""


class PageCache(unittest.TestCase):
    def test_a_page_back_from_the_page_cache_is_heard_again(self):
        with harness.Display() as display, harness.PageServer({}) as foreign, harness.PageServer({}) as app:
            app.pages["/"] = command_page.page(RETURNING.replace("FOREIGN", foreign.url("")))
            foreign.pages["/away"] = "<!doctype html><script>setTimeout(() => history.back(), 300);</script>"
            with harness.Shell(harness.test_host(), display, frontend=app.url("/")) as shell:
                self.assertEqual(app.wait_for_report("before"), {"emitted": {"ok": None}, "heard": 1})
                self.assertEqual(app.wait_for_report("back"),
                                 {"persisted": True, "after": {"emitted": {"ok": None}, "heard": 1}})
                shell.close_window()
                self.assertEqual(shell.wait(), 0, shell.stderr())


if __name__ == "__main__":
    unittest.main()
