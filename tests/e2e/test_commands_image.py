"""Images made by the page, decoded from PNG and ICO bytes and files, and released as resources."""

import json
import os
import struct
import tempfile
import unittest
import zlib

import command_page
import harness

# Two pixels: opaque red, half-transparent blue.
PIXELS = [255, 0, 0, 255, 0, 0, 255, 128]


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def ico(width, height, rgba):
    """An icon file with one 32-bit bitmap: BGRA rows bottom up, then the (empty) AND mask."""
    rows = [rgba[y * width * 4:(y + 1) * width * 4] for y in range(height)]
    pixels = b"".join(bytes(sum(([p[2], p[1], p[0], p[3]] for p in zip(*[iter(row)] * 4)), []))
                      for row in reversed(rows))
    mask = b"\0" * (((width + 31) // 32) * 4 * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + pixels + mask
    directory = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + directory + image


SCRIPT = r"""
const I = (command, args) => call('plugin:image|' + command, args);
const made = await I('new', {rgba: %(pixels)s, width: 2, height: 1});
const fromPng = await I('from_bytes', {bytes: %(png)s});
const fromIco = await I('from_bytes', {bytes: %(ico)s});
const fromFile = await I('from_path', {path: %(png_path)s});
await report('made', {
  rids: [made, fromPng, fromIco, fromFile],
  rgba: [await I('rgba', {rid: made.ok}), await I('rgba', {rid: fromPng.ok}), await I('rgba', {rid: fromIco.ok}),
         await I('rgba', {rid: fromFile.ok})],
  size: [await I('size', {rid: made.ok}), await I('size', {rid: fromFile.ok})],
});
const closed = await call('plugin:resources|close', {rid: made.ok});
await report('closed', {
  closed: closed,
  rgba: await I('rgba', {rid: made.ok}),
  again: await call('plugin:resources|close', {rid: made.ok}),
  otherStays: await I('size', {rid: fromPng.ok}),
});
await report('bad', {
  count: await I('new', {rgba: [1, 2, 3], width: 1, height: 1}),
  notByte: await I('new', {rgba: [1, 2, 3, 256], width: 1, height: 1}),
  noWidth: await I('new', {rgba: [1, 2, 3, 4], height: 1}),
  gif: await I('from_bytes', {bytes: [71, 73, 70, 56, 57, 97, 1, 0, 1, 0]}),
  damaged: await I('from_bytes', {bytes: %(damaged)s}),
  text: await I('from_path', {path: %(text_path)s}),
  missing: await I('from_path', {path: %(missing_path)s}),
  folder: await I('from_path', {path: %(folder)s}),
  rid: await I('size', {rid: 'one'}),
  closeRid: await call('plugin:resources|close', {}),
  afterwards: await I('size', {rid: fromPng.ok}),
});
"""


class ImageCommands(unittest.TestCase):
    def test_images_keep_their_pixels_until_closed(self):
        folder = tempfile.mkdtemp(prefix="tenon-images-")
        png_bytes = png(2, 1, PIXELS)
        png_path = os.path.join(folder, "two pixels.png")
        text_path = os.path.join(folder, "notes.png")
        with open(png_path, "wb") as file:
            file.write(png_bytes)
        with open(text_path, "w") as file:
            file.write("not an image")
        script = SCRIPT % {
            "pixels": json.dumps(PIXELS), "png": json.dumps(list(png_bytes)),
            "ico": json.dumps(list(ico(2, 1, PIXELS))), "damaged": json.dumps(list(png_bytes[:30])),
            "png_path": json.dumps(png_path), "text_path": json.dumps(text_path),
            "missing_path": json.dumps(os.path.join(folder, "gone.png")), "folder": json.dumps(folder),
        }
        try:
            with harness.Display() as display, \
                    harness.PageServer({"/": command_page.page(script)}) as server, \
                    harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")):
                made = server.wait_for_report("made")
                self.assertTrue(all("ok" in answer for answer in made["rids"]), made["rids"])
                rids = [answer["ok"] for answer in made["rids"]]
                self.assertEqual(len(set(rids)), 4, made["rids"])
                self.assertEqual(made["rgba"], [{"ok": PIXELS}] * 4)
                self.assertEqual(made["size"], [{"ok": {"width": 2, "height": 1}}] * 2)

                closed = server.wait_for_report("closed")
                gone = "no resource with id %d (unknown or already closed)" % rids[0]
                self.assertEqual(closed["closed"], {"ok": None})
                self.assertEqual(closed["rgba"], {"error": gone})
                self.assertEqual(closed["again"], {"error": gone})
                self.assertEqual(closed["otherStays"], {"ok": {"width": 2, "height": 1}})

                bad = server.wait_for_report("bad")
                self.assertEqual(bad["count"], {"error": 'argument "rgba" holds 3 bytes, but 1 x 1 pixels need 1 x 4'})
                self.assertEqual(bad["notByte"], {"error": 'argument "rgba" must hold bytes (whole numbers from 0 to '
                                                           '255), but item 3 is 256'})
                self.assertEqual(bad["noWidth"], {"error": 'missing argument "width"'})
                self.assertEqual(bad["gif"], {"error": 'argument "bytes": not a PNG, ICO or JPEG image'})
                self.assertTrue(bad["damaged"]["error"].startswith('argument "bytes": a damaged image ('), bad)
                self.assertEqual(bad["text"], {"error": '"%s" is not a PNG, ICO or JPEG image' % text_path})
                self.assertTrue(bad["missing"]["error"].startswith('cannot read "%s/gone.png": ' % folder), bad)
                self.assertEqual(bad["folder"], {"error": 'cannot read "%s": not a file' % folder})
                self.assertEqual(bad["rid"], {"error": 'argument "rid" must be a whole number from 0 to 4294967295, '
                                                       'not a text'})
                self.assertEqual(bad["closeRid"], {"error": 'missing argument "rid"'})
                self.assertEqual(bad["afterwards"], {"ok": {"width": 2, "height": 1}})
        finally:
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
            os.rmdir(folder)


if __name__ == "__main__":
    unittest.main()
