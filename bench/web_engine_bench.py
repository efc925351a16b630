"""Web-engine figures of quorvanell-studio side by side with the bare WebKitGTK baseline.

    web_engine_bench.py --program PATH --baseline PATH --isolated PATH --port PORT [--runs N] [--calls N]

The program must be built with STUDIO_ENDPOINT=http://127.0.0.1:PORT; the two floors, the bare
baseline and the isolated echo, are given the same page's URL. All run under one X display (the
one in DISPLAY, or a private Xvfb), in alternating runs, each with fresh profile folders.

- start-up: from spawn to the moment the loaded page reports back over HTTP;
- memory: proportional set size summed over the process and all its descendants (the web
  engine's helper processes), at load, once the loaded page's first frame is drawn, and after
  two idle seconds;
- round trips: N sequential calls of "plugin:app|version" through window.tenon.invoke, over its
  default transport (the script message answered through its reply) and over the shell's scheme,
  against N sequential echoes through the baseline's script message handler, and N through the
  isolated floor (document event, isolated world, reply handler, document event).
"""

import argparse
import http.server
import json
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402  (the e2e harness's Xvfb and window manager)

PAGE = r"""<!doctype html><html><head><meta charset="utf-8"><title>bench</title></head><body><script>
function post(path, value) {
  return fetch(path, {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(value)});
}
// The baseline's echo: one message out, one evaluated reply back.
const echoWaiters = new Map();
window.__echoReply = (id) => { const done = echoWaiters.get(id); echoWaiters.delete(id); done(); };
function echo(id) {
  return new Promise((resolve) => {
    echoWaiters.set(id, resolve);
    window.webkit.messageHandlers.echo.postMessage(id);
  });
}
// The same echo inside the page-side shape of the bridge: two handlers in a map, the request
// text out through one document event and the answer's JSON text back through another.
const shaped = new Map();
let shapedNext = 1;
document.addEventListener('bench:call', (event) => {
  const detail = event.detail, space = detail.indexOf(' ');
  const id = detail.slice(0, space);
  echo(id).then(() => document.dispatchEvent(new CustomEvent('bench:answer', {detail: id + ' "1.0.7"'})));
});
document.addEventListener('bench:answer', (event) => {
  const detail = event.detail, space = detail.indexOf(' ');
  const id = +detail.slice(0, space), value = JSON.parse(detail.slice(space + 1));
  const done = shaped.get(id);
  shaped.delete(id);
  shaped.delete(id + 1);
  done(value);
});
function echoShaped() {
  return new Promise((resolve, reject) => {
    const answered = shapedNext++, failed = shapedNext++;
    shaped.set(answered, resolve);
    shaped.set(failed, reject);
    const request = answered + ' ' + failed + ' ' + encodeURIComponent('plugin:app|version') + ' ' + JSON.stringify({});
    document.dispatchEvent(new CustomEvent('bench:call', {detail: request}));
  });
}
async function roundTrips(kind, calls) {
  const once = {
    echo: (i) => echo(i),
    isolated: (i) => window.__isolatedEcho(String(i)),
    'echo-shaped': () => echoShaped(),
    tenon: () => window.tenon.invoke('plugin:app|version'),
    'tenon-scheme': () => window.tenon.invoke('plugin:app|version', {}, {transport: 'scheme'}),
  }[kind];
  for (let i = 0; i < 20; ++i) await once(i);  // warm up
  const latencies = [];
  const start = performance.now();
  for (let i = 0; i < calls; ++i) {
    const before = performance.now();
    await once(i);
    latencies.push(performance.now() - before);
  }
  return {total_ms: performance.now() - start, latencies: latencies};
}
// What this load measures is the server's choice, since the program's page URL is fixed.
const TRIPS = @TRIPS@, CALLS = @CALLS@;
window.addEventListener('load', async () => {
  await post('/loaded', {isolated: window.crossOriginIsolated === true});
  // The first frame of the loaded page: memory is sampled once it is on screen.
  await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));
  await post('/painted', {});
  for (const kind of TRIPS) await post('/trips', {kind: kind, result: await roundTrips(kind, CALLS)});
});
</script></body></html>"""


class BenchServer:
    """Serves the page on 127.0.0.1:PORT and queues what the page posts, with arrival times."""

    def __init__(self, port):
        self.port = port
        self.posts = queue.Queue()
        self.trips = []  # the round-trip kinds that the next page load measures
        self.calls = 0

    def __enter__(self):
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                found = urllib.parse.urlsplit(self.path).path == "/"
                page = PAGE.replace("@TRIPS@", json.dumps(owner.trips)).replace("@CALLS@", str(owner.calls))
                body = page.encode() if found else b"not found"
                self.send_response(200 if found else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                # Cross-origin isolation gives the page a finer clock than 1 ms for the latencies;
                # only the round-trip loads ask for it, since it costs the engine a process.
                if owner.trips:
                    self.send_header("Cross-Origin-Opener-Policy", "same-origin")
                    self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                arrived = time.monotonic()
                length = int(self.headers.get("Content-Length", "0"))
                value = json.loads(self.rfile.read(length) or b"null")
                owner.posts.put((urllib.parse.urlsplit(self.path).path, arrived, value))
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()

    def url(self):
        return "http://127.0.0.1:%d/?v=3" % self.port

    def next_post(self, path, timeout=120.0):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no %s from the page within %.0f s" % (path, timeout))
            try:
                got, arrived, value = self.posts.get(timeout=left)
            except queue.Empty:
                continue
            if got == path:
                return arrived, value

    def drain(self):
        while not self.posts.empty():
            self.posts.get_nowait()


class Run:
    """One start of a program with fresh profile folders; ends its whole process group."""

    def __init__(self, argv, display):
        self.argv = argv
        self.display = display

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="tenon-bench-")
        env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        env.update(HOME=self.home, DISPLAY=self.display.name,
                   XDG_DATA_HOME=os.path.join(self.home, "data"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.started = time.monotonic()
        self.process = subprocess.Popen(self.argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        return self

    def __exit__(self, *exc):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                # The command name may hold blanks and parentheses; the parent id follows the last ")".
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def process_pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass  # gone in the meantime
    return 0


def tree_pss_kib(pid):
    return sum(process_pss_kib(member) for member in descendants(pid))


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True, help="the bare floor")
    parser.add_argument("--isolated", required=True, help="the floor with the echo through an isolated world")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--runs", type=int, default=10, help="start-ups of each program")
    parser.add_argument("--calls", type=int, default=2000, help="sequential round trips of each kind")
    parser.add_argument("--trip-rounds", type=int, default=5, help="runs of each program for the round trips")
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--shaped-echo", action="store_true",
                        help="also measure the echo inside the page-side shape of the bridge")
    options = parser.parse_args()

    figures = {"program": {"startup_ms": [], "pss_load_kib": [], "pss_idle_kib": []},
               "baseline": {"startup_ms": [], "pss_load_kib": [], "pss_idle_kib": []}}
    trips = {}
    with harness.Display() as display, BenchServer(options.port) as server:
        argv = {"program": [options.program], "baseline": [options.baseline, server.url()],
                "isolated": [options.isolated, server.url()]}
        for _ in range(options.runs):
            for who in ("program", "baseline"):
                server.drain()
                with Run(argv[who], display) as run:
                    arrived, _ = server.next_post("/loaded")
                    server.next_post("/painted")
                    figures[who]["startup_ms"].append((arrived - run.started) * 1000)
                    figures[who]["pss_load_kib"].append(tree_pss_kib(run.process.pid))
                    time.sleep(2)
                    figures[who]["pss_idle_kib"].append(tree_pss_kib(run.process.pid))

        # The round trips get runs of their own, after the start-ups, one kind in each fresh
        # run (a page slows down as evaluated answers pile up in it), alternating as well: the
        # machine's load drifts, so each kind keeps its run of the median rate.
        server.calls = options.calls
        blocks = {}  # each kind's runs in round order, so that a round's kinds can be paired
        for _ in range(options.trip_rounds):
            kinds = [("baseline", "echo"), ("isolated", "isolated"), ("program", "tenon"), ("program", "tenon-scheme")]
            if options.shaped_echo:
                kinds.append(("baseline", "echo-shaped"))
            for who, kind in kinds:
                server.trips = [kind]
                server.drain()
                with Run(argv[who], display):
                    _, value = server.next_post("/trips", timeout=600)
                    blocks.setdefault(kind, []).append(value["result"])
        for kind, results in blocks.items():
            trips[kind] = sorted(results, key=lambda result: result["total_ms"])[len(results) // 2]

    report(figures, trips, blocks, options)


def verdict(met):
    return "met" if met else "missed"


def report(figures, trips, blocks, options):
    def median(who, key):
        return statistics.median(figures[who][key])

    def spread(who, key):
        values = figures[who][key]
        return "%.0f-%.0f" % (min(values), max(values))

    rows = []
    # --runs 0 measures the round trips alone.
    if options.runs > 0:
        start_ratio = median("program", "startup_ms") / median("baseline", "startup_ms")
        rows.append(("start-up to first load (ms, median, min-max)",
                     "%.0f (%s)" % (median("program", "startup_ms"), spread("program", "startup_ms")),
                     "%.0f (%s)" % (median("baseline", "startup_ms"), spread("baseline", "startup_ms")),
                     "%.2f x" % start_ratio, "<= 1.00 x", verdict(start_ratio <= 1.00)))
        for key, label, goal_mib in (("pss_load_kib", "at load", 3.0), ("pss_idle_kib", "after 2 s idle", None)):
            extra_mib = (median("program", key) - median("baseline", key)) / 1024
            rows.append(("memory %s (PSS of the tree, MiB, median)" % label, "%.1f" % (median("program", key) / 1024),
                         "%.1f" % (median("baseline", key) / 1024), "%+.1f MiB" % extra_mib,
                         "" if goal_mib is None else "<= +%.0f MiB" % goal_mib,
                         "" if goal_mib is None else verdict(extra_mib <= goal_mib)))

    def rate(kind):
        return options.calls / (trips[kind]["total_ms"] / 1000)

    def p50(kind):
        return percentile(trips[kind]["latencies"], 0.5)

    def latencies(kind):
        return "%.3f / %.3f" % (p50(kind), percentile(trips[kind]["latencies"], 0.99))

    # Ratios and p50 gaps pair the runs of one round, which ran back to back, and take the
    # median over the rounds: the machine's load drifts more between rounds than within one.
    def paired_ratio(kind, floor):
        return statistics.median(f["total_ms"] / k["total_ms"] for k, f in zip(blocks[kind], blocks[floor]))

    def paired_gap_us(kind, floor):
        return statistics.median((percentile(k["latencies"], 0.5) - percentile(f["latencies"], 0.5)) * 1000
                                 for k, f in zip(blocks[kind], blocks[floor]))

    # The default transport is held to the isolated floor: the least that a bridge whose key no page
    # script can reach may cost. The bare echo is shown for the record.
    floors = (("echo", "bare echo"), ("isolated", "isolated echo"))
    for kind, label in (("tenon", "invoke, default transport"), ("tenon-scheme", "invoke over the scheme"),
                        ("isolated", "isolated echo"), ("echo-shaped", "bare echo in the bridge's page-side shape")):
        if kind not in trips:
            continue
        for floor, floor_label in floors:
            if floor == kind:
                continue
            ratio = paired_ratio(kind, floor)
            held = kind == "tenon" and floor == "isolated"
            rows.append(("round trips, %s, against the %s (calls/s)" % (label, floor_label), "%.0f" % rate(kind),
                         "%.0f" % rate(floor), "%.2f x" % ratio, ">= 0.95 x" if held else "",
                         verdict(ratio >= 0.95) if held else ""))
            gap_us = paired_gap_us(kind, floor)
            rows.append(("  latency p50 / p99 (ms)", latencies(kind), latencies(floor), "%+.0f us p50" % gap_us,
                         "p50 <= +40 us" if held else "", verdict(round(gap_us) <= 40) if held else ""))

    header = ("figure", "quorvanell-studio", "floor", "ratio", "goal", "verdict")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    print("| " + " | ".join(str(header[i]).ljust(widths[i]) for i in range(len(header))) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(str(row[i]).ljust(widths[i]) for i in range(len(header))) + " |")
    print("(%d start-ups of each, alternating, against the bare floor; %d sequential round trips of each kind in "
          "each of %d rounds, median run; ratios and p50 gaps: median over the rounds; load average %.1f)" % (options.runs, options.calls, options.trip_rounds,
                                                               os.getloadavg()[0]))
    if options.json:
        with open(options.json, "w") as out:
            json.dump({"figures": figures, "trips": {k: {"total_ms": v["total_ms"], "p50_ms": p50(k)}
                                                     for k, v in trips.items()}}, out, indent=1)


if __name__ == "__main__":
    main()
