"""The web-view commands answer the web view's real place and size."""

import time
import unittest

import command_page
import harness

SCRIPT = r"""
const V = (command, args) => call('plugin:webview|' + command, args);
await report('first', {
  all: await V('get_all_webviews'),
  position: await V('webview_position'),
  size: await V('webview_size'),
  windowSize: await call('plugin:window|inner_size'),
  scale: await call('plugin:window|scale_factor'),
});
await step('resized');
await report('resized', await V('webview_size', {label: 'main'}));
const toggled = await V('internal_toggle_devtools');
const again = await V('internal_toggle_devtools');
await report('devtools', [toggled, again]);
await report('bad', {
  label: await V('webview_size', {label: 'nobody'}),
  typed: await V('webview_position', {label: ['main']}),
  afterwards: await V('get_all_webviews'),
});
"""


class WebviewCommands(unittest.TestCase):
    def test_answers_follow_the_real_web_view(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page(SCRIPT)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            first = server.wait_for_report("first")
            scale = first["scale"]["ok"]
            self.assertEqual(first["all"], {"ok": [{"label": "main", "windowLabel": "main"}]})
            self.assertEqual(first["position"], {"ok": {"x": 0, "y": 0}})
            self.assertEqual(first["size"], {"ok": {"width": 800 * scale, "height": 600 * scale}})
            self.assertEqual(first["size"], first["windowSize"])

            command_page.xdotool(display, "windowsize", shell.windows()[0].id, 700, 500)
            time.sleep(0.5)
            command_page.server_step(server, "resized")
            self.assertEqual(server.wait_for_report("resized"), {"ok": {"width": 700 * scale, "height": 500 * scale}})

            # Debug builds enable the inspector (the window's setting is absent); others say so.
            toggled, again = server.wait_for_report("devtools")
            self.assertIn(toggled, [{"ok": {"toggled": True}},
                                    {"ok": {"toggled": False,
                                            "reason": "the web inspector is not enabled for this web view"}}])
            self.assertEqual(again, toggled)

            bad = server.wait_for_report("bad")
            self.assertEqual(bad["label"], {"error": 'argument "label" names no web view: "nobody"'})
            self.assertEqual(bad["typed"], {"error": 'argument "label" must be a text, not an array'})
            self.assertEqual(bad["afterwards"], first["all"])


if __name__ == "__main__":
    unittest.main()
