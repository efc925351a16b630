"""A hostile page against the shell's lifecycle: downloads started by frames and by documents
other than the app's own top document, and a close request while long work runs on the workers."""

import json
import os
import struct
import tempfile
import time
import unittest
import urllib.parse
import zlib

import command_page
import harness

PRECIOUS = b"the user's own notes\n"
DOWNLOADED = b"what the app page asked for\n"
FOREIGN = b"what a foreign frame sent\n"


def files_of(folder):
    result = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as file:
            result[name] = file.read()
    return result


def wait_for_files(folder, names, timeout=harness.DEFAULT_TIMEOUT):
    """The folder's files once all of `names` are there and none of them is still being written."""
    deadline = time.monotonic() + timeout
    while True:
        present = set(os.listdir(folder))
        if names <= present and not any(name + ".wkdownload" in present for name in names):
            return files_of(folder)
        if time.monotonic() > deadline:
            raise TimeoutError("the downloads folder holds %s, not %s" % (files_of(folder), sorted(names)))
        time.sleep(0.1)


def wait_for_request(server, path, timeout=harness.DEFAULT_TIMEOUT):
    deadline = time.monotonic() + timeout
    while not any(urllib.parse.urlsplit(requested).path == path for _, requested in list(server.requests)):
        if time.monotonic() > deadline:
            raise TimeoutError("nothing asked for %s" % path)
        time.sleep(0.05)


# Clicks a download link made on the spot: an <a download> of `href`, saved as `name` or as the
# server suggests.
CLICK = r"""
function download(href, name = '') {
  const link = document.createElement('a');
  link.href = href;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
}
"""


def foreign_frame(script):
    return "<!doctype html><body><script src='/harness.js'></script><script>%s\n%s</script></body>" % (CLICK, script)


class Downloads(unittest.TestCase):
    def test_only_the_app_page_downloads_and_never_replaces_a_file(self):
        config = tempfile.mkdtemp(prefix="tenon-config-")
        downloads = tempfile.mkdtemp(prefix="tenon-downloads-")
        with open(os.path.join(config, "user-dirs.dirs"), "w") as file:
            file.write('XDG_DOWNLOAD_DIR="%s"\n' % downloads)
        with open(os.path.join(downloads, "report.txt"), "wb") as file:
            file.write(PRECIOUS)
        # Names the engine's own partial file and its backup would take.
        for name in ("notes.txt.wkdownload", "memo.txt.wkdownload~"):
            with open(os.path.join(downloads, name), "wb") as file:
                file.write(PRECIOUS)
        foreign_pages = {
            "/attach": harness.Attachment("framed.txt", FOREIGN),
            "/linked": harness.Attachment("linked.txt", FOREIGN),
            "/moved": harness.Attachment("moved.txt", FOREIGN),
            "/link": foreign_frame("report('link', true).then(() => download('/linked'));"),
            "/blob": foreign_frame("report('blob', true).then(() => download(URL.createObjectURL(new Blob(['x'])), 'blob.txt'));"),
            "/data": foreign_frame("report('data', true).then(() => download('data:text/plain,x', 'data.txt'));"),
            # Each frame reports before it tries: a refused download may cancel the frame's other loads.
            # Moves the app's top document to an attachment: the download of a foreign frame still.
            # It waits for the test's word, since moving the top document stops the other frames' loads.
            "/top": foreign_frame("report('top', true).then(async () => {"
                                  "  while (!(await fetch('/step/move', {cache: 'no-store'}).then((r) => r.ok, () => false)))"
                                  "    await new Promise((resolve) => setTimeout(resolve, 50));"
                                  "  top.location = '/moved';"
                                  "});"),
        }
        own = {
            "/same-name": harness.Attachment("report.txt", DOWNLOADED),
            "/partial-taken": harness.Attachment("notes.txt", DOWNLOADED),
            "/backup-taken": harness.Attachment("memo.txt", DOWNLOADED),
            "/climbing": harness.Attachment("../../.profile", DOWNLOADED),
            "/hidden": harness.Attachment(".bashrc", DOWNLOADED),
            "/navigated": harness.Attachment("navigated.txt", DOWNLOADED),
            "/in-own-frame": harness.Attachment("own-frame.txt", FOREIGN),
        }
        script = CLICK + r"""
        await step('own');
        for (const path of ['/same-name', '/partial-taken', '/backup-taken', '/climbing', '/hidden']) {
          download(path);
          await sleep(200);
        }
        download(URL.createObjectURL(new Blob([%s])), 'made here.txt');
        await sleep(200);
        await report('own', true);
        location.href = '/navigated';
        """ % json.dumps(DOWNLOADED.decode())
        with harness.PageServer(foreign_pages) as foreign:
            # A frame of the app's own origin is a sub-frame all the same.
            frames = "<iframe src='/in-own-frame'></iframe>" + "".join(
                "<iframe src='%s'></iframe>" % foreign.url(path) for path in ("/attach", "/link", "/blob", "/data",
                                                                              "/top"))
            own["/"] = command_page.page_with_body(frames, script)
            with harness.Display() as display, harness.PageServer(own) as server:
                with harness.Shell(harness.test_host(), display, frontend=server.url("/"),
                                   env={"XDG_CONFIG_HOME": config}) as shell:
                    for name in ("link", "blob", "data", "top"):
                        foreign.wait_for_report(name)
                    command_page.server_step(foreign, "move")
                    # A link's download starts before its request, so a refused one may never be
                    # asked for.
                    for path in ("/attach", "/moved"):
                        wait_for_request(foreign, path)
                    wait_for_request(server, "/in-own-frame")
                    command_page.server_step(server, "own")
                    server.wait_for_report("own")
                    found = wait_for_files(downloads, {"report (1).txt", "notes (1).txt", "memo (1).txt", "profile",
                                                       "bashrc", "made here.txt", "navigated.txt"})
                    shell.close_window()
                    self.assertEqual(shell.wait(), 0, shell.stderr())
                    outside = [name for name in os.listdir(shell.home) if "profile" in name or "bashrc" in name]
        self.assertEqual(found, {
            "report.txt": PRECIOUS,
            "report (1).txt": DOWNLOADED,
            "notes.txt.wkdownload": PRECIOUS,
            "notes (1).txt": DOWNLOADED,
            "memo.txt.wkdownload~": PRECIOUS,
            "memo (1).txt": DOWNLOADED,
            "profile": DOWNLOADED,
            "bashrc": DOWNLOADED,
            "made here.txt": DOWNLOADED,
            "navigated.txt": DOWNLOADED,
        })
        self.assertEqual(outside, [])


def large_png(width, height):
    """A plain white RGB picture: tiny on disk, slow to decode."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = (b"\0" + b"\xff" * (3 * width)) * height
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


class CloseDuringLongWork(unittest.TestCase):
    def test_the_close_request_ends_the_process_with_status_0(self):
        folder = tempfile.mkdtemp(prefix="tenon-large-")
        path = os.path.join(folder, "large.png")
        with open(path, "wb") as file:
            file.write(large_png(4000, 4000))
        script = r"""
        for (let i = 0; i < 40; ++i) call('plugin:image|from_path', {path: %r});
        await sleep(200);
        await report('busy', true);
        """ % path
        with harness.Display() as display, harness.PageServer({"/": command_page.page(script)}) as server:
            with harness.Shell(harness.test_host(), display, frontend=server.url("/"),
                               env={"TENON_WORKER_THREADS": "2"}) as shell:
                server.wait_for_report("busy")
                shell.close_window()
                self.assertEqual(shell.wait(), 0, shell.stderr())


if __name__ == "__main__":
    unittest.main()
