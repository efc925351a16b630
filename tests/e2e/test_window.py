"""The main window as the user and the page see it, and the end of the process."""

import contextlib
import os
import unittest

import harness

USER_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
              "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36")

PAGE = """<!doctype html><html><head><script src="/harness.js"></script></head><body><script>
const bridge = Object.getOwnPropertyDescriptor(window, 'tenon');
window.tenon.invoke = 'replaced';
report('page', {
  userAgent: navigator.userAgent,
  inner: [innerWidth, innerHeight],
  frozen: Object.isFrozen(window.tenon),
  bridgeFixed: bridge !== undefined && !bridge.writable && !bridge.configurable,
  invokeKept: typeof window.tenon.invoke === 'function',
  prototypeFrozen: Object.isFrozen(Object.prototype),
});
</script></body></html>"""


class MainWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        stack = contextlib.ExitStack()
        cls.addClassCleanup(stack.close)
        cls.display = stack.enter_context(harness.Display())

    def test_the_studio_page_opens_in_one_window_and_closing_it_ends_the_process(self):
        with harness.PageServer({"/": PAGE}) as server, \
                harness.Shell(harness.test_host(), self.display, frontend=server.url("/?v=3")) as shell:
            page = server.wait_for_report("page")
            windows = shell.windows()

            self.assertEqual([(w.title, w.width, w.height) for w in windows], [("Quorvanell", 800, 600)])
            self.assertEqual(page["inner"], [800, 600])
            self.assertEqual(len(USER_AGENT), 111)
            self.assertEqual(page["userAgent"], USER_AGENT)
            self.assertIn(("GET", "/?v=3"), server.requests)

            # The bridge cannot be replaced or changed by the page, and nothing else is frozen.
            self.assertTrue(page["frozen"])
            self.assertTrue(page["bridgeFixed"])
            self.assertTrue(page["invokeKept"])
            self.assertFalse(page["prototypeFrozen"])

            # The web engine's profile lives under the bundle identifier.
            self.assertTrue(os.path.isdir(os.path.join(shell.home, "data", "com.quorvanell.studio")))
            self.assertTrue(os.path.isdir(os.path.join(shell.home, "cache", "com.quorvanell.studio")))

            shell.close_window(windows[0])
            self.assertEqual(shell.wait(), 0)


if __name__ == "__main__":
    unittest.main()
