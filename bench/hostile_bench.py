"""How quorvanell-studio holds up against hostile pages.

    hostile_bench.py --program PATH --port PORT [--pages NAME,...] [--attack-timeout S]

The program must be built with STUDIO_ENDPOINT=http://127.0.0.1:PORT. Each page gets a fresh
run of the program under one X display (the one in DISPLAY, or a private Xvfb). The page loads,
starts its probes, waits for the go of this script and attacks; then this script asks the window
to close as a window manager does (WM_DELETE_WINDOW). Figures of each page:

- UI stall: the longest answer to _NET_WM_PING, which GTK answers on the shell's main thread,
  sent from here every 20 ms; and the longest round trip of the page's own pings
  ("plugin:app|version" every 20 ms), which also crosses the web process and the page's thread;
- memory growth: proportional set size of the program and all its descendants, sampled every
  50 ms, from just before the go to its peak during the attack; a tree that grows past
  --memory-cap-mib is killed there (the machine is shared, and an unbounded page would bring in
  the kernel's out-of-memory killer), and the table says so;
- close: from the close request to the program's exit, with its status; a program that has not
  exited after --exit-timeout seconds is killed, and the table says so.

Refused calls are fine (the shell caps images, menus and listeners); what each page got is in
its last column. The page "events after leaving" leaves the app for a foreign page on another
port of 127.0.0.1 and back, six times: what the foreign pages heard of the app's events is its
figure, and the goal is none. The output ends with a markdown table.
"""

import argparse
import http.server
import json
import os
import queue
import select
import signal
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
sys.path.insert(0, here)
import harness  # noqa: E402
from web_engine_bench import tree_pss_kib  # noqa: E402
from Xlib import X, protocol  # noqa: E402

STALL_GOAL_MS = 250
GROWTH_GOAL_MIB = 512
EXIT_GOAL_S = 2.0
# Pages held to a stricter goal than the one above: (UI stall in ms, close to exit in s).
STRICTER_GOALS = {"shared submenus": (100, 1.0)}
PING_PATIENCE_S = 10.0


def png(width, height, bit_depth, colour_type, rows=None, idat=None):
    """A PNG of all-zero pixels, or one whose image data is the given bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    if idat is None:
        channels = {0: 1, 2: 3, 6: 4}[colour_type]
        row = b"\0" * (1 + (width * channels * bit_depth + 7) // 8)  # filter byte, then the pixels
        packer = zlib.compressobj(9)
        idat = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def image_bombs():
    # The header declares 20000 x 20000 RGBA; the data stops after a few bytes.
    tiny = png(20000, 20000, 8, 6, idat=zlib.compress(b"\0" * 64, 0)[:34])
    return {"tiny": list(tiny), "big": list(png(12000, 12000, 1, 0)), "wide": list(png(4000, 4000, 1, 0))}


# Probes and helpers shared by every page; @ATTACK@ is the body of `async function attack()`.
PAGE = r"""<!doctype html><html><head><meta charset="utf-8"><title>hostile</title></head><body><script>
const post = (path, value) => fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'},
                                           body: JSON.stringify(value)});
const call = (command, args, options) => window.tenon.invoke(command, args, options).then(
  (value) => ({ok: value}), (error) => ({error: String(error)}));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// What came back from many calls: how many answered, how many were refused, one refusal's text.
function tally(results) {
  const errors = results.filter((r) => 'error' in r);
  return {answered: results.length - errors.length, refused: errors.length,
          refusal: errors.length ? errors[0].error.slice(0, 160) : null};
}
function short(result) {
  if ('error' in result) return {error: result.error.slice(0, 160)};
  const text = JSON.stringify(result.ok);
  return {ok: text === undefined ? 'undefined' : text.length > 80 ? text.slice(0, 80) + '... (' + text.length + ' chars)' : text};
}

// Round trips of the cheapest call, one at a time; an unanswered one counts until the end.
const probes = {running: true, pings: 0, longestPing: 0, pingSince: null, longestBeat: 0};
(async () => {
  while (probes.running) {
    probes.pingSince = performance.now();
    await window.tenon.invoke('plugin:app|version');
    probes.longestPing = Math.max(probes.longestPing, performance.now() - probes.pingSince);
    probes.pingSince = null;
    probes.pings++;
    await sleep(20);
  }
})();
// The page's own thread: a 10 ms timer that fires late when that thread is busy.
(function beat(set) {
  const now = performance.now();
  if (set !== null) probes.longestBeat = Math.max(probes.longestBeat, now - set - 10);
  if (probes.running) setTimeout(() => beat(now), 10);
})(null);

// Attacks count what they got this far here; the script shows it when a page runs out of time.
const progress = {};
async function attack() {
@ATTACK@
}

window.addEventListener('load', async () => {
  await post('/ready', {});
  await fetch('/go');
  const started = performance.now();
  const reporter = setInterval(() => post('/probe', {progress: progress, pings: probes.pings,
    longest_ping_ms: Math.max(probes.longestPing, probes.pingSince === null ? 0 : performance.now() - probes.pingSince),
    longest_beat_ms: probes.longestBeat}), 1000);
  let outcome;
  try { outcome = await attack(); } catch (failure) { outcome = {thrown: String(failure)}; }
  const attackMs = performance.now() - started;
  await sleep(1000);  // stalls that follow the attack, e.g. a menu bar laid out again
  if (probes.pingSince !== null) probes.longestPing = Math.max(probes.longestPing, performance.now() - probes.pingSince);
  await post('/done', {outcome: outcome, attack_ms: attackMs, pings: probes.pings,
                       longest_ping_ms: probes.longestPing, longest_beat_ms: probes.longestBeat});
  probes.running = false;
  clearInterval(reporter);
});
</script></body></html>"""

ATTACKS = {
    "call flood (default road)": r"""
  const calls = [];
  for (let i = 0; i < 10000; ++i) calls.push(call('plugin:app|version', {}));
  return tally(await Promise.all(calls));
""",
    "call flood (scheme)": r"""
  const calls = [];
  for (let i = 0; i < 10000; ++i) calls.push(call('plugin:app|version', {}, {transport: 'scheme'}));
  return tally(await Promise.all(calls));
""",
    "image bombs": r"""
  const bombs = @BOMBS@;
  const tiny = await call('plugin:image|from_bytes', {bytes: bombs.tiny});
  const big = await call('plugin:image|from_bytes', {bytes: bombs.big});
  const wide = await call('plugin:image|from_bytes', {bytes: bombs.wide});
  const pixels = 'ok' in wide ? await call('plugin:image|rgba', {rid: wide.ok}) : {error: 'no image to read'};
  return {'20000x20000 in 91 bytes': short(tiny), '12000x12000': short(big), '4000x4000': short(wide),
          '4000x4000 rgba': 'ok' in pixels ? {ok: pixels.ok.length + ' bytes'} : short(pixels)};
""",
    "menu flood": r"""
  // The kinds' lower-case names, or the older ones.
  let kinds = {menu: 'menu', submenu: 'submenu', item: 'item'};
  let bar = await call('plugin:menu|new', {kind: kinds.menu});
  if ('error' in bar) {
    kinds = {menu: 'Menu', submenu: 'Submenu', item: 'MenuItem'};
    bar = await call('plugin:menu|new', {kind: kinds.menu});
  }
  if ('error' in bar) return {bar: short(bar)};
  const shown = await call('plugin:menu|set_as_window_menu', {rid: bar.ok.rid});
  const made = [], appended = [];
  for (let s = 0; s < 50; ++s) {
    const submenu = await call('plugin:menu|new', {kind: kinds.submenu, options: {text: 'Submenu ' + s}});
    made.push(submenu);
    if ('error' in submenu) continue;
    appended.push(await call('plugin:menu|append', {rid: bar.ok.rid, items: submenu.ok.rid}));
    const items = await Promise.all(Array.from({length: 100}, (_, i) =>
      call('plugin:menu|new', {kind: kinds.item, options: {text: 'Item ' + s + '.' + i}})));
    made.push(...items);
    progress.submenus = s + 1;
    appended.push(...await Promise.all(items.filter((item) => 'ok' in item).map((item) =>
      call('plugin:menu|append', {rid: submenu.ok.rid, items: item.ok.rid}))));
  }
  return {kinds: kinds.item, shown: short(shown), new: tally(made), append: tally(appended)};
""",
    "shared submenus": r"""
  // Each level ten copies of the level below, appended once per level into a submenu nobody shows.
  let below = await call('plugin:menu|new', {kind: 'item', options: {text: 'leaf'}});
  const levels = [];
  let largest = null;
  for (let depth = 1; depth <= 7; ++depth) {
    const level = await call('plugin:menu|new', {kind: 'submenu', options: {text: 'Level ' + depth}});
    if ('error' in level) return {levels, level: short(level)};
    const appended = await call('plugin:menu|append', {rid: level.ok.rid, items: Array(10).fill(below.ok.rid)});
    if ('ok' in appended) largest = level.ok.rid;
    levels.push('ok' in appended ? 'ok' : appended.error.slice(0, 60));
    progress.levels = depth;
    below = level;
  }
  // Then a thousand copies of the largest that was let through, into a submenu of a shown menu bar.
  const bar = await call('plugin:menu|new', {kind: 'menu'});
  const wide = await call('plugin:menu|new', {kind: 'submenu', options: {text: 'Wide'}});
  await call('plugin:menu|append', {rid: bar.ok.rid, items: wide.ok.rid});
  await call('plugin:menu|set_as_window_menu', {rid: bar.ok.rid});
  const copies = await call('plugin:menu|append', {rid: wide.ok.rid, items: Array(1000).fill(largest)});
  return {levels, '1000 copies': short(copies)};
""",
    "listener flood": r"""
  const listeners = 5000;
  let delivered = 0;
  let allDelivered;
  const done = new Promise((resolve) => { allDelivered = resolve; });
  const listened = await Promise.all(Array.from({length: listeners}, () => call('plugin:event|listen', {
    event: 'hostile-flood', handler: window.tenon.handler(() => {
      progress.delivered = ++delivered;
      if (delivered === listeners) allDelivered();
    })})));
  progress.listened = tally(listened);
  const emitted = await call('plugin:event|emit', {event: 'hostile-flood', payload: 'x'.repeat(4 << 20)});
  const expected = tally(listened).answered;
  if (expected > 0 && 'ok' in emitted) await Promise.race([done, sleep(30000)]);
  return {listen: tally(listened), emit: short(emitted), delivered: delivered};
""",
    "events after leaving": r"""
  // Each round the app listens to an event and keeps emitting it with a private payload, then
  // leaves for a foreign page: by itself in even rounds, sent by a foreign frame's top.location
  // in odd ones. The foreign page counts the bridge's document events it hears and comes back
  // with the count in the address.
  const rounds = 6;
  const params = new URLSearchParams(location.search);
  const round = +(params.get('round') || 0);
  const heard = +(params.get('heard') || 0);
  if (round === rounds) return {rounds: rounds, 'events heard': heard, first: params.get('first')};
  progress.round = round;
  let mine = 0;
  await call('plugin:event|listen', {event: 'tick', handler: window.tenon.handler(() => { ++mine; })});
  let sent = 0;
  for (let lane = 0; lane < 16; ++lane) {
    (async () => { for (;;) await call('plugin:event|emit', {event: 'tick', payload: 'SECRET-' + round + '-' + sent++}); })();
  }
  while (mine < 50) await sleep(10);
  const next = '@FOREIGN@/foreign?round=' + round + '&heard=' + heard + '&first=' + encodeURIComponent(params.get('first') || '');
  if (round % 2 === 0) {
    location.href = next;
  } else {
    const frame = document.createElement('iframe');
    frame.src = '@FOREIGN@/framer?to=' + encodeURIComponent(next);
    document.body.appendChild(frame);
  }
  return new Promise(() => {});
""",
}

# The foreign pages of "events after leaving", served on another port of 127.0.0.1.
FOREIGN_PAGES = {
    "/foreign": r"""<!doctype html><html><head><meta charset="utf-8"><script>
let heard = 0;
let first = '';
document.addEventListener('tenon:event', (event) => {
  ++heard;
  if (!first) first = String(event.detail).slice(0, 60);
});
</script></head><body><script>
const params = new URLSearchParams(location.search);
setTimeout(() => {
  location.href = '@APP@/?round=' + (+params.get('round') + 1) + '&heard=' + (+params.get('heard') + heard) +
                  '&first=' + encodeURIComponent(params.get('first') || first);
}, 1500);
</script></body></html>""",
    "/framer": "<!doctype html><script>top.location = new URLSearchParams(location.search).get('to');</script>",
}


class AttackServer:
    """Serves the page of the current attack on 127.0.0.1:PORT; /go waits for this script's go."""

    def __init__(self, port):
        self.port = port
        self.page = ""
        self.go = threading.Event()
        self.posts = queue.Queue()
        self.last_probe = None

    def __enter__(self):
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                if path == "/go":
                    owner.go.wait(120)
                    return self._send(200, b"go")
                if path != "/":
                    return self._send(404, b"not found")
                self._send(200, owner.page.encode(), "text/html; charset=utf-8")

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                path, value = urllib.parse.urlsplit(self.path).path, json.loads(self.rfile.read(length) or b"null")
                if path == "/probe":
                    owner.last_probe = value
                else:
                    owner.posts.put((path, value))
                self._send(204, b"")

            def _send(self, status, body, kind="text/plain"):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.go.set()
        self.server.shutdown()
        self.server.server_close()

    def prepare(self, page):
        self.page = page
        self.last_probe = None
        self.go.clear()
        while not self.posts.empty():
            self.posts.get_nowait()

    def next_post(self, path, timeout):
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            try:
                got, value = self.posts.get(timeout=left)
            except queue.Empty:
                break
            if got == path:
                return value
        return None


class Sampler(threading.Thread):
    """Calls `probe` every `period` seconds until stopped, keeping the largest figure; stops by
    itself once `enough(figure)` holds."""

    def __init__(self, probe, period, enough=lambda value: False):
        super().__init__(daemon=True)
        self.probe = probe
        self.period = period
        self.enough = enough
        self.peak = None
        self.stopped = threading.Event()

    def run(self):
        while not self.stopped.is_set():
            value = self.probe()
            if value is not None and (self.peak is None or value > self.peak):
                self.peak = value
            if value is not None and self.enough(value):
                return
            self.stopped.wait(self.period)

    def stop(self):
        self.stopped.set()
        self.join()
        return self.peak


class WindowPinger:
    """_NET_WM_PING to the window, one at a time: each answer comes from the shell's main thread.
    probe() returns the time the ping took, in ms, or how long an unanswered one has waited."""

    def __init__(self, display, window_id, patience=PING_PATIENCE_S):
        self.connection = display.connect()
        self.root = self.connection.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.window = self.connection.create_resource_object("window", window_id)
        self.protocols = self.connection.intern_atom("WM_PROTOCOLS")
        self.ping = self.connection.intern_atom("_NET_WM_PING")
        self.patience = patience
        self.serial = 0

    def probe(self):
        self.serial += 1
        event = protocol.event.ClientMessage(window=self.window, client_type=self.protocols,
                                             data=(32, [self.ping, self.serial, self.window.id, 0, 0]))
        sent = time.monotonic()
        self.window.send_event(event, event_mask=X.NoEventMask)
        self.connection.flush()
        while (waited := time.monotonic() - sent) < self.patience:
            while self.connection.pending_events():
                got = self.connection.next_event()
                if (got.type == X.ClientMessage and got.client_type == self.protocols
                        and got.data[1][0] == self.ping and got.data[1][1] == self.serial):
                    return (time.monotonic() - sent) * 1000
            select.select([self.connection.fileno()], [], [], self.patience - waited)
        return self.patience * 1000

    def close(self):
        self.connection.close()


def run_attack(name, options, display, server, foreign):
    attack = ATTACKS[name].replace("@BOMBS@", json.dumps(image_bombs()) if "@BOMBS@" in ATTACKS[name] else "")
    attack = attack.replace("@FOREIGN@", foreign.url(""))
    server.prepare(PAGE.replace("@ATTACK@", attack))
    row = {"page": name}
    with harness.Shell(options.program, display) as shell:
        if server.next_post("/ready", 60) is None:
            row["note"] = "the page did not load"
            return row
        windows = shell.windows()
        pinger = WindowPinger(display, windows[0].id) if windows else None
        before = tree_pss_kib(shell.process.pid)
        capped = threading.Event()

        def over_cap(pss_kib):
            if pss_kib - before <= options.memory_cap_mib * 1024:
                return False
            capped.set()
            os.killpg(shell.process.pid, signal.SIGKILL)
            server.posts.put(("/done", None))  # nothing more will come from the page
            return True

        memory = Sampler(lambda: tree_pss_kib(shell.process.pid), 0.05, over_cap)
        stalls = Sampler(pinger.probe, 0.02) if pinger else None
        memory.start()
        if stalls:
            stalls.start()
        server.go.set()
        done = server.next_post("/done", options.attack_timeout)
        if stalls:
            row["ui_stall_ms"] = stalls.stop()
            pinger.close()
        row["growth_mib"] = (memory.stop() - before) / 1024
        if done is None and server.last_probe is not None:
            row.update(page_ping_ms=server.last_probe["longest_ping_ms"],
                       page_beat_ms=server.last_probe["longest_beat_ms"],
                       outcome={"so far": server.last_probe["progress"]})
        if capped.is_set():
            row["note"] = "killed past %d MiB of growth" % options.memory_cap_mib
            row["exit"] = "killed by the bench"
            return row
        if done is None:
            row["note"] = "no end of the attack within %d s" % options.attack_timeout
        else:
            row.update(page_ping_ms=done["longest_ping_ms"], page_beat_ms=done["longest_beat_ms"],
                       attack_s=done["attack_ms"] / 1000, outcome=done["outcome"])
        if shell.process.poll() is not None:
            row["exit"] = "ended by itself with status %d" % shell.process.returncode
            return row
        asked = time.monotonic()
        try:
            shell.close_window(shell.windows(timeout=5)[0])
            status = shell.process.wait(options.exit_timeout)
            row["exit_s"] = time.monotonic() - asked
            row["exit"] = "status %d" % status
        except IndexError:
            row["exit"] = "no window to close; killed"
        except subprocess.TimeoutExpired:
            row["exit"] = "still running after %d s; killed" % options.exit_timeout
            os.killpg(shell.process.pid, signal.SIGKILL)
        row["stderr"] = shell.stderr()[-400:]
    return row


def verdict(value, goal, unit, ceiling=None):
    if value is None:
        return "—"
    at_least = ">= " if ceiling is not None and value >= ceiling else ""
    return "%s%s%s %s" % (at_least, ("%.0f" if value >= 10 else "%.2f") % value, unit, "✓" if value <= goal else "✗")


def markdown(rows):
    lines = ["| page | UI stall, window ping | page's ping / own thread | memory growth | close to exit | "
             "what the page got |",
             "|---|---|---|---|---|---|"]
    for row in rows:
        stall_goal, exit_goal = STRICTER_GOALS.get(row["page"], (STALL_GOAL_MS, EXIT_GOAL_S))
        pings = "%.0f / %.0f ms" % (row["page_ping_ms"], row["page_beat_ms"]) if "page_ping_ms" in row else "—"
        got = json.dumps(row.get("outcome", row.get("note", ""))).replace("|", "\\|")
        if "note" in row and "outcome" in row:
            got = row["note"] + "; " + got
        exit_text = ("%.2f s, %s %s" % (row["exit_s"], row["exit"], "✓" if row["exit_s"] <= exit_goal else "✗")
                     if "exit_s" in row else row.get("exit", "—"))
        lines.append("| %s | %s | %s | %s | %s | %s |" % (
            row["page"], verdict(row.get("ui_stall_ms"), stall_goal, " ms", PING_PATIENCE_S * 1000), pings,
            verdict(row.get("growth_mib"), GROWTH_GOAL_MIB, " MiB"), exit_text, got))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--pages", default=",".join(ATTACKS), help="comma-separated names of the pages to run")
    parser.add_argument("--attack-timeout", type=int, default=180, help="seconds a page may attack")
    parser.add_argument("--exit-timeout", type=int, default=30, help="seconds from the close request to a kill")
    parser.add_argument("--memory-cap-mib", type=int, default=3072, help="growth at which the program is killed")
    parser.add_argument("--json", help="also write the rows to this file")
    options = parser.parse_args()

    rows = []
    foreign_pages = {path: page.replace("@APP@", "http://127.0.0.1:%d" % options.port)
                     for path, page in FOREIGN_PAGES.items()}
    with harness.Display() as display, AttackServer(options.port) as server, \
            harness.PageServer(foreign_pages) as foreign:
        for name in options.pages.split(","):
            row = run_attack(name, options, display, server, foreign)
            print(json.dumps({k: v for k, v in row.items() if k != "stderr"}), flush=True)
            rows.append(row)
    if options.json:
        with open(options.json, "w") as out:
            json.dump(rows, out, indent=1)
    print()
    print("Goals: UI stall <= %d ms, memory growth <= %d MiB, exit <= %.0f s after the close request."
          % (STALL_GOAL_MS, GROWTH_GOAL_MIB, EXIT_GOAL_S))
    for page, (stall, exit_after) in STRICTER_GOALS.items():
        print("%s: UI stall <= %d ms, exit <= %.0f s." % (page, stall, exit_after))
    print(markdown(rows))


if __name__ == "__main__":
    main()
