"""Single page calls that once stalled or killed the shell: image bombs, files too large to read,
and floods of menu items and listeners. Each is refused with a clear error, and the shell goes
on answering."""

import json
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

import command_page
import harness


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def header_only_png(width, height):
    """A PNG that declares its size and holds no pixels at all."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b"")


def small_big_png(side):
    """A complete one-bit grey PNG: all black, so it compresses to a few kilobytes."""
    header = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    rows = (b"\0" + b"\0" * ((side + 7) // 8)) * side
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


SCRIPT = r"""
const I = (command, args) => call('plugin:image|' + command, args);
const M = (command, args) => call('plugin:menu|' + command, args);
await report('images', {
  bomb: await I('from_bytes', {bytes: %(bomb)s}),
  small: await I('from_bytes', {bytes: %(small)s}),
  sparse: await I('from_path', {path: %(sparse)s}),
  after: await I('new', {rgba: [1, 2, 3, 4], width: 1, height: 1}),
});

// Menu items up to the page's cap, in batches so the page does not wait on each one.
let made = 0;
let refused = null;
while (refused === null && made < 10100) {
  const batch = await Promise.all(Array.from({length: 500},
      () => M('new', {kind: 'item', options: {text: 'x'}})));
  for (const answer of batch) {
    if (answer.ok) made += 1; else if (refused === null) refused = answer;
  }
}
await report('items', {made, refused});
"""

# The page above holds the most menu nodes it may, so the menu sizes are tried on a new page.
SIZES = r"""
const M = (command, args) => call('plugin:menu|' + command, args);
const rid = (answer) => answer.ok.rid;
// Each level ten copies of the level below, appended once per level into a submenu nobody shows.
let below = await M('new', {kind: 'item', options: {text: 'leaf'}});
const nested = [];
for (let depth = 1; depth <= 4; depth += 1) {
  const level = await M('new', {kind: 'submenu', options: {text: 'level ' + depth}});
  nested.push(await M('append', {rid: rid(level), items: Array(10).fill(rid(below))}));
  below = level;
}
const sizes = {
  nested,
  fourth: rid(below),
  fourthItems: await M('items', {rid: rid(below)}),
};

let listened = 0;
let listenRefused = null;
const handler = hear('flood');
while (listenRefused === null && listened < 10100) {
  const batch = await Promise.all(Array.from({length: 1000},
      () => call('plugin:event|listen', {event: 'flood', handler})));
  for (const answer of batch) {
    if (answer.ok !== undefined) listened += 1; else if (listenRefused === null) listenRefused = answer;
  }
}
sizes.emit = await call('plugin:event|emit', {event: 'flood', payload: 'x'.repeat(100000)});
await until(() => (heard['flood'] || []).length >= listened);
sizes.heard = (heard['flood'] || []).length;
sizes.listened = listened;
sizes.listenRefused = listenRefused;
sizes.after = await call('plugin:image|new', {rgba: [1, 2, 3, 4], width: 1, height: 1});
await report('sizes', sizes);
"""


class HostileBounds(unittest.TestCase):
    def test_image_bombs_and_huge_files_are_refused_and_the_shell_lives_on(self):
        folder = tempfile.mkdtemp(prefix="tenon-bounds-")
        sparse = os.path.join(folder, "huge.png")
        subprocess.run(["truncate", "-s", "20G", sparse], check=True)
        script = SCRIPT % {
            "bomb": json.dumps(list(header_only_png(20000, 20000))),
            "small": json.dumps(list(small_big_png(12000))),
            "sparse": json.dumps(sparse),
        }
        try:
            with harness.Display() as display, \
                    harness.PageServer({"/": command_page.page(script)}) as server, \
                    harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
                images = server.wait_for_report("images")
                self.assertEqual(images["bomb"], {"error": 'argument "bytes": image too large: 20000 x 20000 '
                                                           'pixels, at most 33554432'})
                self.assertEqual(images["small"], {"error": 'argument "bytes": image too large: 12000 x 12000 '
                                                            'pixels, at most 33554432'})
                self.assertEqual(images["sparse"], {"error": 'cannot read "%s": the file holds 21474836480 bytes, '
                                                             'at most 67108864' % sparse})
                self.assertIn("ok", images["after"])

                items = server.wait_for_report("items")
                self.assertEqual(items["made"], 10000)
                self.assertEqual(items["refused"], {"error": "too many menus and menu items: this page holds 10000 "
                                                             "of at most 10000; close the ones it no longer needs"})
                self.assertIsNone(shell.process.poll())
        finally:
            os.remove(sparse)
            os.rmdir(folder)

    def test_menus_past_their_size_and_listener_floods_are_refused(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page(SIZES)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            sizes = server.wait_for_report("sizes")
            self.assertEqual(sizes["nested"][:3], [{"ok": None}] * 3)
            self.assertEqual(sizes["nested"][3], {"error": "this would give submenu %d 11110 entries, more than 2000 "
                                                           "(an entry counts at every place it stands, shown or not)"
                                                           % sizes["fourth"]})
            self.assertEqual(sizes["fourthItems"], {"ok": []})
            self.assertEqual(sizes["listened"], 10000)
            self.assertEqual(sizes["listenRefused"], {"error": "too many event listeners: this page holds 10000, the "
                                                               "most a page may; unlisten some first"})
            # Every listener hears the event, from one delivery.
            self.assertEqual(sizes["emit"], {"ok": None})
            self.assertEqual(sizes["heard"], 10000)
            self.assertIn("ok", sizes["after"])
            self.assertIsNone(shell.process.poll())


if __name__ == "__main__":
    unittest.main()
