"""Pages that call commands step by step for the command tests, and the X tools they use.

A page built by `page(script)` runs `script` as the body of an async function with these
helpers in scope:

    answer = await call('plugin:window|inner_size', {...})   // {ok: answer} or {error: text}
    await step('resized')   // waits until the test calls `server_step(server, 'resized')`
    await report('name', value)

so a test can change the window between two parts of the page's work.
"""

import os
import subprocess

PRELUDE = r"""
async function step(name) {
  for (;;) {
    // A poll cut off by a navigation (the page may come back from the page cache) tries again.
    const response = await fetch('/step/' + name, {cache: 'no-store'}).catch(() => null);
    if (response !== null && response.ok) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
// Events that reach a listener, by event name, in arrival order.
const heard = {};
function hear(event) {
  heard[event] = heard[event] || [];
  return window.tenon.handler((message) => heard[event].push(message));
}
function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
// Waits until `test()` holds or `ms` have passed; answers whether it held.
async function until(test, ms = 5000) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) return false;
    await sleep(25);
  }
  return true;
}
"""


def page(script):
    return ("<!doctype html><html><head><meta charset='utf-8'><script src='/harness.js'></script></head>"
            "<body style='margin:0'><script>%s\n(async () => {\n%s\n})().catch((e) => report('page-error', String(e)));"
            "</script></body></html>") % (PRELUDE, script)


def page_with_body(body, script):
    return page(script).replace("<body style='margin:0'>", "<body style='margin:0'>" + body, 1)


def server_step(server, name):
    """Lets the page's `await step(name)` go on."""
    server.pages["/step/" + name] = "go"


def xdotool(display, *args):
    subprocess.run(["xdotool"] + [str(arg) for arg in args], check=True, timeout=30,
                   env=dict(os.environ, DISPLAY=display.name), stdout=subprocess.DEVNULL)
