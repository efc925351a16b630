"""The window commands answer the window's real state, and the drag region toggles maximisation."""

import time
import unittest

import command_page
import harness

SCRIPT = r"""
const W = (command, args) => call('plugin:window|' + command, args);
const first = {};
for (const command of ['get_all_windows', 'scale_factor', 'inner_position', 'outer_position', 'inner_size',
                       'outer_size', 'is_fullscreen', 'is_minimized', 'is_maximized', 'is_focused',
                       'is_decorated', 'is_resizable', 'is_maximizable', 'is_minimizable', 'is_closable',
                       'is_visible', 'is_enabled', 'title', 'current_monitor', 'primary_monitor',
                       'available_monitors', 'cursor_position', 'theme', 'is_always_on_top']) {
  first[command] = await W(command);
}
first.point_inside = await W('monitor_from_point', {x: 10, y: 10});
first.point_outside = await W('monitor_from_point', {x: -100000, y: -100000});
first.labelled = await W('inner_size', {label: 'main'});
await report('first', first);

await step('resized');
await report('resized', {inner: await W('inner_size'), outer: await W('outer_size'), page: [innerWidth, innerHeight]});

await step('moved-cursor');
await report('cursor', await W('cursor_position'));

await step('double-clicked');
let maximized = await W('is_maximized');
for (let i = 0; i < 100 && maximized.ok !== true; ++i) { await sleep(50); maximized = await W('is_maximized'); }
await report('maximized', {maximized: maximized, size: await W('inner_size')});

// The page's own call of the same command toggles it back.
await report('toggled', await W('internal_toggle_maximize'));
let back = await W('is_maximized');
for (let i = 0; i < 100 && back.ok !== false; ++i) { await sleep(50); back = await W('is_maximized'); }
await report('restored', back);

await report('bad', {
  unknownLabel: await W('inner_size', {label: 'ghost'}),
  typedLabel: await W('title', {label: 7}),
  point: await W('monitor_from_point', {x: 'left', y: 0}),
  missing: await W('monitor_from_point', {x: 1}),
  dragging: await W('start_dragging'),
  activity: await W('activity_name'),
  afterwards: await W('title'),
});
"""

BODY = "<div data-tenon-drag-region style='height:80px;background:#ccd'>drag me</div>"


class WindowCommands(unittest.TestCase):
    def test_answers_follow_the_real_window(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page_with_body(BODY, SCRIPT)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            first = server.wait_for_report("first")
            window = shell.windows()[0]
            scale = first["scale_factor"]["ok"]
            self.assertEqual(first["get_all_windows"], {"ok": ["main"]})
            self.assertEqual(first["inner_size"], {"ok": {"width": 800 * scale, "height": 600 * scale}})
            self.assertEqual(first["labelled"], first["inner_size"])
            self.assertEqual(first["title"], {"ok": "Quorvanell"})
            for flag, want in [("is_fullscreen", False), ("is_minimized", False), ("is_maximized", False),
                               ("is_decorated", True), ("is_resizable", True), ("is_maximizable", True),
                               ("is_minimizable", True), ("is_closable", True), ("is_visible", True),
                               ("is_enabled", True), ("is_always_on_top", False)]:
                self.assertEqual(first[flag], {"ok": want}, flag)
            self.assertIn(first["theme"]["ok"], ["light", "dark"])
            # The frame of the window manager surrounds the client area.
            inner, outer = first["inner_position"]["ok"], first["outer_position"]["ok"]
            outer_size = first["outer_size"]["ok"]
            self.assertLessEqual(outer["x"], inner["x"])
            self.assertLessEqual(outer["y"], inner["y"])
            self.assertGreaterEqual(outer_size["width"], 800 * scale)
            self.assertGreaterEqual(outer_size["height"], 600 * scale)
            # One Xvfb screen of 1280 x 1024.
            monitor = first["primary_monitor"]["ok"]
            self.assertEqual(monitor["size"], {"width": 1280, "height": 1024})
            self.assertEqual(monitor["position"], {"x": 0, "y": 0})
            self.assertEqual(set(monitor), {"name", "size", "position", "workArea", "scaleFactor"})
            self.assertEqual(first["current_monitor"], {"ok": monitor})
            self.assertEqual(first["available_monitors"], {"ok": [monitor]})
            self.assertEqual(first["point_inside"], {"ok": monitor})
            self.assertEqual(first["point_outside"], {"ok": None})
            self.assertEqual(set(first["cursor_position"]["ok"]), {"x", "y"})

            command_page.xdotool(display, "windowsize", window.id, 1000, 700)
            time.sleep(0.5)
            command_page.server_step(server, "resized")
            resized = server.wait_for_report("resized")
            self.assertEqual(resized["inner"], {"ok": {"width": 1000 * scale, "height": 700 * scale}})
            self.assertEqual(resized["page"], [1000, 700])

            command_page.xdotool(display, "mousemove", 321, 234)
            command_page.server_step(server, "moved-cursor")
            self.assertEqual(server.wait_for_report("cursor"), {"ok": {"x": 321 * scale, "y": 234 * scale}})

            # A double click on the drag region maximises; the press alone moves nothing.
            command_page.xdotool(display, "mousemove", "--window", window.id, 200, 40)
            command_page.xdotool(display, "click", "--repeat", 2, "--delay", 60, 1)
            command_page.server_step(server, "double-clicked")
            maximized = server.wait_for_report("maximized")
            self.assertEqual(maximized["maximized"], {"ok": True})
            self.assertNotEqual(maximized["size"], resized["inner"])
            self.assertEqual(server.wait_for_report("toggled"), {"ok": None})
            self.assertEqual(server.wait_for_report("restored"), {"ok": False})

            bad = server.wait_for_report("bad")
            self.assertEqual(bad["unknownLabel"], {"error": 'argument "label" names no open window: "ghost"'})
            self.assertEqual(bad["typedLabel"], {"error": 'argument "label" must be a text, not 7'})
            self.assertEqual(bad["point"], {"error": 'argument "x" must be a whole number from -2147483648 to '
                                                     '2147483647, not a text'})
            self.assertEqual(bad["missing"], {"error": 'missing argument "y"'})
            self.assertEqual(bad["dragging"], {"error": "Command plugin:window|start_dragging not allowed by ACL"})
            self.assertEqual(bad["activity"], {"error": "Command activity_name not found"})
            self.assertEqual(bad["afterwards"], {"ok": "Quorvanell"})


if __name__ == "__main__":
    unittest.main()
