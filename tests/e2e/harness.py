"""Harness of the end-to-end tests: a display, a page server on 127.0.0.1 and the shell.

Typical use, inside a unittest.TestCase:

    with harness.Display() as display, harness.PageServer({"/": PAGE}) as server:
        with harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            report = server.wait_for_report("ready")
            shell.close_window()
            self.assertEqual(shell.wait(), 0)

- Display: the DISPLAY that is set, or a fresh Xvfb (started with -displayfd, so parallel tests
  never fight over a number) with openbox as window manager when it is installed; maximising
  and focus need one.
- PageServer: an http.server on a free port of 127.0.0.1. It serves the pages it was given
  (path -> HTML text, or an Attachment to download; looked up without the query), plus
  /harness.js, and records every request.
  Pages send results with `report(name, value)` from /harness.js (a POST to /report);
  `wait_for_report(name)` returns the value.
- Shell: starts a program of the build (test_host() or program()) with its own HOME and XDG
  folders in a temporary directory, on the display, with TENON_E2E_FRONTEND pointing at the
  page; finds its window, closes it as a user would (WM_DELETE_WINDOW), and collects exit
  status and standard error. Leaving the `with` block always ends every process it started,
  and every child dies with the harness even when the harness itself is killed.

In a TestCase that shares one display, server or shell between its tests, enter them in
setUpClass through an ExitStack registered with cls.addClassCleanup: class clean-ups run even
when setUpClass fails, tearDownClass does not.

Binaries come from the environment that ctest sets: TENON_E2E_HOST (the real program with its
frontend location taken from TENON_E2E_FRONTEND) and QUORVANELL_E2E_PROGRAM (a copy of the real
program whose endpoint is http://127.0.0.1:1, where nothing listens).
"""

import ctypes
import http.server
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.parse

from Xlib import X, Xatom, display as xdisplay, error as xerror, protocol

# Long enough for a cold web engine on a loaded machine; a passing test never waits this long.
DEFAULT_TIMEOUT = 60.0

HARNESS_JS = r"""
// A page that fails says so, instead of leaving the test to time out in silence.
window.addEventListener('error', (event) => report('page-error', String(event.message)));
window.addEventListener('unhandledrejection', (event) => report('page-error', String(event.reason)));
// Results go back to the test through the page server.
window.report = function (name, value) {
  return fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: JSON.stringify({name: name, value: value})});
};
// One call through the bridge, as {ok: answer} or {error: text}.
window.call = async function (command, args, options) {
  try {
    return {ok: await window.tenon.invoke(command, args === undefined ? {} : args, options)};
  } catch (error) {
    return {error: typeof error === 'string' ? error : String(error)};
  }
};
// Whether a promise settles within `ms` milliseconds: {settled: false} when it does not.
window.settlesWithin = function (promise, ms) {
  return Promise.race([
    promise.then((value) => ({settled: true, value: value}), (error) => ({settled: true, error: String(error)})),
    new Promise((resolve) => setTimeout(() => resolve({settled: false}), ms)),
  ]);
};
"""


def _die_with_harness():
    """Runs in each child before exec: the kernel kills it when the harness dies, even by SIGKILL
    (a ctest time-out), so that no Xvfb or shell outlives its test."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def test_host():
    return os.environ["TENON_E2E_HOST"]


def program():
    return os.environ["QUORVANELL_E2E_PROGRAM"]


class Display:
    """An X display for the shell: the one in DISPLAY, or a private Xvfb with a window manager."""

    def __init__(self, window_manager=True):
        self._want_window_manager = window_manager
        self._processes = []
        self.name = None

    def __enter__(self):
        if os.environ.get("DISPLAY"):
            self.name = os.environ["DISPLAY"]
            return self
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_harness)
        self._processes.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as announced:
            while not number.endswith(b"\n"):
                byte = announced.read(1)
                if not byte:
                    self.__exit__(None, None, None)
                    raise RuntimeError("Xvfb did not start")
                number += byte
        self.name = ":" + number.decode().strip()
        if self._want_window_manager and shutil.which("openbox"):
            self._processes.append(subprocess.Popen(
                ["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.name),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_harness))
            self._wait_for_window_manager()
        return self

    def _wait_for_window_manager(self, timeout=10.0):
        connection = xdisplay.Display(self.name)
        try:
            check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                if connection.screen().root.get_full_property(check, Xatom.WINDOW):
                    return
                time.sleep(0.05)
        finally:
            connection.close()

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()

    def connect(self):
        return xdisplay.Display(self.name)


def stop_process(process, grace=5.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Attachment:
    """A page that is a file to download, under the name the server suggests."""

    def __init__(self, name, data):
        self.name = name
        self.data = data


class PageServer:
    """Serves test pages on 127.0.0.1 and collects the reports they send."""

    def __init__(self, pages):
        self.pages = dict(pages)
        self.requests = []  # (method, path with query), in arrival order
        self._reports = queue.Queue()
        self._seen = {}
        self._server = None
        self._thread = None

    def __enter__(self):
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                owner.requests.append(("GET", self.path))
                path = urllib.parse.urlsplit(self.path).path
                if path == "/harness.js":
                    return self._send(200, "text/javascript", HARNESS_JS)
                page = owner.pages.get(path)
                if isinstance(page, Attachment):
                    return self._send(200, "application/octet-stream", page.data,
                                      {"Content-Disposition": 'attachment; filename="%s"' % page.name})
                if page is not None:
                    return self._send(200, "text/html; charset=utf-8", page)
                return self._send(404, "text/plain", "not found")

            def do_POST(self):
                owner.requests.append(("POST", self.path))
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                if urllib.parse.urlsplit(self.path).path == "/report":
                    report = json.loads(body)
                    owner._reports.put((report["name"], report.get("value")))
                    return self._send(204, "text/plain", "")
                return self._send(404, "text/plain", "not found")

            def _send(self, status, content_type, text, headers=None):
                data = text if isinstance(text, bytes) else text.encode()
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                for name, value in (headers or {}).items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    @property
    def port(self):
        return self._server.server_address[1]

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def wait_for_report(self, name, timeout=DEFAULT_TIMEOUT):
        """The value of the first report called `name`; reports of other names are kept."""
        deadline = time.monotonic() + timeout
        while name not in self._seen:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no report %r within %.0f s (got %s; page error: %s)" % (
                    name, timeout, sorted(self._seen), self._seen.get("page-error")))
            try:
                got, value = self._reports.get(timeout=left)
            except queue.Empty:
                continue
            self._seen.setdefault(got, value)
        return self._seen[name]


class Shell:
    """One run of a program of the build, with a private home, on the display."""

    def __init__(self, binary, display, frontend=None, args=(), env=None):
        self.binary = binary
        self.display = display
        self.frontend = frontend
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.process = None
        self.home = None
        self._stderr = None
        self._stderr_text = None

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="tenon-e2e-")
        env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        env.update(HOME=self.home, DISPLAY=self.display.name,
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        if self.frontend is not None:
            env["TENON_E2E_FRONTEND"] = self.frontend
        env.update(self.extra_env)
        self._stderr = open(os.path.join(self.home, "stderr.txt"), "w+b")
        # A session of its own, so that clean-up reaches the web engine's processes too.
        self.process = subprocess.Popen([self.binary] + self.args, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self._stderr, start_new_session=True,
                                        preexec_fn=_die_with_harness)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()
        self.stderr()
        self._stderr.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """The exit status; a program still running after `timeout` fails the test."""
        return self.process.wait(timeout)

    def stderr(self):
        if self._stderr_text is None and self.process.poll() is not None:
            self._stderr.flush()
            self._stderr.seek(0)
            self._stderr_text = self._stderr.read().decode(errors="replace")
        if self._stderr_text is not None:
            return self._stderr_text
        self._stderr.flush()
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def windows(self, timeout=DEFAULT_TIMEOUT, count=1):
        """The program's mapped top-level windows, once there are `count` of them."""
        deadline = time.monotonic() + timeout
        while True:
            found = top_level_windows(self.display, self.process.pid)
            if len(found) >= count or time.monotonic() > deadline:
                return found
            if self.process.poll() is not None:
                return found
            time.sleep(0.1)

    def close_window(self, window=None):
        """Asks the window manager's way (WM_DELETE_WINDOW) for the window to close."""
        target = window or self.windows()[0]
        connection = self.display.connect()
        try:
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            client = connection.create_resource_object("window", target.id)
            event = protocol.event.ClientMessage(window=client, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            client.send_event(event, event_mask=X.NoEventMask)
            # A round trip: the server has handled the request before the connection goes.
            connection.sync()
        finally:
            connection.close()


class WindowInfo:
    def __init__(self, id, title, width, height):
        self.id = id
        self.title = title
        self.width = width
        self.height = height

    def __repr__(self):
        return "WindowInfo(%#x, %r, %dx%d)" % (self.id, self.title, self.width, self.height)


def top_level_windows(display, pid):
    """Mapped client windows whose _NET_WM_PID is `pid`, with title and client size."""
    connection = display.connect()
    try:
        pid_atom = connection.intern_atom("_NET_WM_PID")
        name_atom = connection.intern_atom("_NET_WM_NAME")
        utf8 = connection.intern_atom("UTF8_STRING")
        found = []

        def visit(window):
            try:
                owner = window.get_full_property(pid_atom, Xatom.CARDINAL)
                attributes = window.get_attributes()
                if owner and owner.value[0] == pid and attributes.map_state == X.IsViewable:
                    name = window.get_full_property(name_atom, utf8)
                    title = name.value.decode() if name else (window.get_wm_name() or "")
                    geometry = window.get_geometry()
                    found.append(WindowInfo(window.id, title, geometry.width, geometry.height))
                    return
                for child in window.query_tree().children:
                    visit(child)
            except xerror.XError:
                pass  # the window went away while we looked

        visit(connection.screen().root)
        return found
    finally:
        connection.close()
