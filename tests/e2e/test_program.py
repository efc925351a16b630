"""The program itself (built against http://127.0.0.1:1, where nothing listens): arguments
change nothing, and without a display it stops with status 101."""

import os
import unittest

import harness


class Program(unittest.TestCase):
    def test_arguments_change_nothing(self):
        with harness.Display() as display:
            for args in ([], ["--help"], ["x y"], ["--no-such"]):
                with self.subTest(args=args), harness.Shell(harness.program(), display, args=args) as shell:
                    windows = shell.windows()
                    self.assertEqual([(w.title, w.width, w.height) for w in windows], [("Quorvanell", 800, 600)])
                    shell.close_window(windows[0])
                    self.assertEqual(shell.wait(), 0)
                    self.assertNotIn("fatal error", shell.stderr())

    def test_without_a_display_it_says_so_and_stops_with_101(self):
        class NoDisplay:
            name = ""

        environment = {"WAYLAND_DISPLAY": ""}
        with harness.Shell(harness.program(), NoDisplay(), env=environment) as shell:
            self.assertEqual(shell.wait(), 101)
            report = shell.stderr()
            self.assertIn("Error: Could not open a display.", report)
            self.assertIn("error while running the shell application: Could not open a display.", report)


if __name__ == "__main__":
    unittest.main()
