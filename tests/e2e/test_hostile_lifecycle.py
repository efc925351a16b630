"""A hostile page against the shell's lifecycle: downloads started by foreign frames, and a
close request while long work runs on the workers."""

import os
import struct
import tempfile
import time
import unittest
import zlib

import command_page
import harness

PRECIOUS = b"the user's own notes\n"
DOWNLOADED = b"what the foreign frame sent\n"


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
            "/same-name": harness.Attachment("report.txt", DOWNLOADED),
            "/partial-taken": harness.Attachment("notes.txt", DOWNLOADED),
            "/backup-taken": harness.Attachment("memo.txt", DOWNLOADED),
            "/climbing": harness.Attachment("../../.profile", DOWNLOADED),
            "/hidden": harness.Attachment(".bashrc", DOWNLOADED),
        }
        with harness.PageServer(served) as foreign:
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
