"""The Windows program under Wine on a private Xvfb: with no usable WebView2 runtime in the
registry it shows the "Error" task dialog that says so; with one it says that this build cannot
host it. Either way the dialog's dismissal ends the process with status 101 and the start-up
road's report on standard error."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

PROGRAM = os.environ["QUORVANELL_WINDOWS_PROGRAM"]
WINE_RUN = os.environ["QUORVANELL_WINE_RUN"]
WINESERVER = os.environ["QUORVANELL_WINESERVER"]
WINEPREFIX = os.environ["QUORVANELL_WINEPREFIX"]
CLIENT = r"\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
KEYS = {
    "user": r"HKCU\Software" + CLIENT,
    "machine": r"HKLM\SOFTWARE" + CLIENT,
    "machine32": r"HKLM\SOFTWARE\WOW6432Node" + CLIENT,
}
MISSING = "Could not find the WebView2 Runtime."
CANNOT_HOST = "this build cannot host the WebView2 Runtime yet"


def on_display(display):
    return dict(os.environ, DISPLAY=display.name)


def restart_wine(display):
    """Wine's desktop takes its display from the processes that start it: restart the prefix's
    processes on this display (the test runs alone, so no other test loses them)."""
    subprocess.run([WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=WINEPREFIX), check=False)
    subprocess.run([WINESERVER, "-w"], env=dict(os.environ, WINEPREFIX=WINEPREFIX), check=False)
    reg(display, "query", r"HKCU\Software")


def reg(display, *arguments):
    subprocess.run([WINE_RUN, "reg", *arguments], check=False, env=on_display(display),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def clear_runtime_keys(display):
    for key in KEYS.values():
        reg(display, "delete", key, "/f")


def find_window(display, name, process, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True,
                               env=on_display(display))
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.2)
    return None


class ProgramStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # No window manager: under openbox, Wine's task dialog at times closes as soon as it maps.
        cls.display = harness.Display(window_manager=False).__enter__()
        cls.addClassCleanup(cls.display.__exit__, None, None, None)
        restart_wine(cls.display)
        # Later tests get Wine back without this display.
        cls.addClassCleanup(subprocess.run, [WINESERVER, "-k"], env=dict(os.environ, WINEPREFIX=WINEPREFIX))
        cls.addClassCleanup(clear_runtime_keys, cls.display)

    def start_and_dismiss(self):
        """Starts the program, dismisses its "Error" dialog; returns (status, standard error)."""
        process = subprocess.Popen([WINE_RUN, PROGRAM], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, env=on_display(self.display))
        try:
            window = find_window(self.display, "^Error$", process)
            if window is None:
                harness.stop_process(process)
                self.fail(f"no window titled Error appeared (status {process.returncode}): "
                          + process.stderr.read().decode(errors="replace"))
            # The dialog is modal: the process waits on it and has written nothing yet.
            self.assertIsNone(process.poll())
            env = on_display(self.display)
            subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, check=False)
            subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env, check=False)
            _, errors = process.communicate(timeout=60)
        finally:
            harness.stop_process(process)
        return process.returncode, errors.decode(errors="replace")

    def test_the_runtime_check_reads_the_documented_keys(self):
        cases = [
            # (key that holds a "pv" value, the value, what the dialog and report say)
            (None, None, MISSING),
            ("user", "", MISSING),
            ("user", "0.0.0.0", MISSING),
            ("machine", "0.0.0.0", MISSING),
            ("user", "120.0.2210.91", CANNOT_HOST),
            ("machine", "121.0.2277.83", CANNOT_HOST),
            ("machine32", "122.0.2365.52", CANNOT_HOST),
        ]
        for key, value, want in cases:
            with self.subTest(key=key, value=value):
                clear_runtime_keys(self.display)
                if key:
                    reg(self.display, "add", KEYS[key], "/v", "pv", "/t", "REG_SZ", "/d", value, "/f")
                status, errors = self.start_and_dismiss()
                self.assertEqual(status, 101, errors)
                self.assertIn("fatal error in thread 'main' at src/start_up.cpp:", errors)
                self.assertIn("error while running the shell application: ", errors)
                self.assertIn(want, errors)
                if want == MISSING:
                    self.assertIn("error while running the shell application: " + MISSING, errors)
                else:
                    self.assertIn(value, errors)
                    self.assertIn("com.quorvanell.studio", errors, "the web view's profile folder")


if __name__ == "__main__":
    unittest.main()
