"""A hostile page against the shell's lifecycle: downloads started by foreign frames, and a
close request while long work runs on the workers."""

import http.server
import os
import struct
import tempfile
import threading
import time
import unittest
import zlib

import command_page
import harness

PRECIOUS = b"the user's own notes\n"
DOWNLOADED = b"what the foreign frame sent\n"


class AttachmentServer:
    """Another origin on 127.0.0.1: every path is a file sent as an attachment, under the name
    the path's table entry gives."""

    def __init__(self, files):
        self.files = dict(files)  # path -> (suggested name, bytes)

    def __enter__(self):
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                name, data = owner.files.get(self.path, ("missing.txt", b""))
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Disposition", 'attachment; filename="%s"' % name)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self._server.server_address[1], path)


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


class ForeignFrameDownloads(unittest.TestCase):
    def test_a_download_never_replaces_a_file_and_stays_in_the_download_folder(self):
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
        served = {
            "/same-name": ("report.txt", DOWNLOADED),
            "/partial-taken": ("notes.txt", DOWNLOADED),
            "/backup-taken": ("memo.txt", DOWNLOADED),
            "/climbing": ("../../.profile", DOWNLOADED),
            "/hidden": (".bashrc", DOWNLOADED),
        }
        with AttachmentServer(served) as foreign:
            frames = "".join("<iframe src='%s'></iframe>" % foreign.url(path) for path in served)
            page = command_page.page_with_body(frames, "await report('ready', true);")
            with harness.Display() as display, harness.PageServer({"/": page}) as server:
                with harness.Shell(harness.test_host(), display, frontend=server.url("/"),
                                   env={"XDG_CONFIG_HOME": config}) as shell:
                    server.wait_for_report("ready")
                    found = wait_for_files(downloads, {"report (1).txt", "notes (1).txt", "memo (1).txt", "profile",
                                                       "bashrc"})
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
