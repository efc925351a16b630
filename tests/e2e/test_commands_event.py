"""Page listeners hear emit and emit_to until they unlisten, and the shell's own window events."""

import time
import unittest

import command_page
import harness

SCRIPT = r"""
const E = (command, args) => call('plugin:event|' + command, args);
const anyId = await E('listen', {event: 'ping', handler: hear('ping')});
const mainId = await E('listen', {event: 'ping', target: {kind: 'Window', label: 'main'}, handler: hear('ping-main')});
const otherId = await E('listen', {event: 'ping', target: 'elsewhere', handler: hear('ping-elsewhere')});
await E('emit', {event: 'ping', payload: {n: 1}});
await E('emit_to', {event: 'ping', target: 'main', payload: {n: 2}});
await E('emit_to', {event: 'ping', target: {kind: 'Any'}, payload: {n: 3}});
await until(() => (heard['ping'] || []).length >= 3 && (heard['ping-main'] || []).length >= 3);
await E('unlisten', {event: 'ping', eventId: anyId.ok});
await E('emit', {event: 'ping', payload: {n: 4}});
await until(() => heard['ping-main'].length >= 4);
await sleep(200);
await report('listened', {ids: [anyId, mainId, otherId], heard: heard});

await E('listen', {event: 'window:resized', handler: hear('resize')});
await E('listen', {event: 'window:focused', handler: hear('focus')});
await E('listen', {event: 'window:blurred', handler: hear('blur')});
await report('listening', true);
await step('resized');
await until(() => (heard['resize'] || []).some((m) => m.payload.width === 900));
await report('resize', heard['resize'] || []);

await report('bad', {
  name: await E('emit', {event: 'bad name!'}),
  handler: await E('listen', {event: 'x', handler: 'f'}),
  target: await E('emit_to', {event: 'x', target: 5}),
  eventId: await E('unlisten', {event: 'x'}),
  afterwards: await E('emit', {event: 'fine'}),
});
"""


class EventCommands(unittest.TestCase):
    def test_listeners_hear_what_is_meant_for_them(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page(SCRIPT)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            listened = server.wait_for_report("listened")
            ids = [answer["ok"] for answer in listened["ids"]]
            self.assertEqual(len(set(ids)), 3, listened["ids"])
            heard = listened["heard"]
            self.assertEqual([m["payload"]["n"] for m in heard["ping"]], [1, 2, 3])
            self.assertEqual(heard["ping"][0], {"event": "ping", "id": ids[0], "payload": {"n": 1}})
            self.assertEqual([m["payload"]["n"] for m in heard["ping-main"]], [1, 2, 3, 4])
            # A listener for another target hears the broadcasts, not what goes to "main".
            self.assertEqual([m["payload"]["n"] for m in heard["ping-elsewhere"]], [1, 3, 4])

            server.wait_for_report("listening")
            window = shell.windows()[0]
            command_page.xdotool(display, "windowsize", window.id, 900, 650)
            time.sleep(0.3)
            command_page.server_step(server, "resized")
            resize = server.wait_for_report("resize")
            self.assertIn({"width": 900, "height": 650}, [m["payload"] for m in resize])
            self.assertTrue(all(m["event"] == "window:resized" for m in resize))

            bad = server.wait_for_report("bad")
            self.assertEqual(bad["name"], {"error": 'argument "event": invalid event name "bad name!": only letters, '
                                                    'digits, "-", "/", ":" and "_" are allowed'})
            self.assertEqual(bad["handler"], {"error": 'argument "handler" must be a whole number from 0 to '
                                                       '9007199254740992, not a text'})
            self.assertTrue(bad["target"]["error"].startswith('argument "target" must be a label'))
            self.assertEqual(bad["eventId"], {"error": 'missing argument "eventId"'})
            self.assertEqual(bad["afterwards"], {"ok": None})


if __name__ == "__main__":
    unittest.main()
