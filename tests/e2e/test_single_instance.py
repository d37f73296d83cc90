"""One running copy per user: a second start brings the first forward and ends with 0, showing nothing;
a socket left by a killed copy does not stop the next start."""
import os
import signal
import unittest

from zorvek_e2e import DesktopTestCase, find_windows, is_viewable, run, wait_until, wait_window

LAUNCHER = "TamberlyOrrinath"


class SingleInstance(DesktopTestCase):
    def test_second_start_brings_the_first_forward(self):
        first = self.start_app()
        launcher = wait_window(LAUNCHER, first.pid)

        second = self.start_app()
        self.assertEqual(second.wait_exit(30), 0)
        self.assertEqual(find_windows(LAUNCHER, second.pid, visible=False), [])
        self.assertEqual(find_windows(LAUNCHER), [launcher])

        # Minimised, the launcher comes back for the next start.
        run("xdotool", "windowminimize", "--sync", str(launcher))
        wait_until(lambda: not is_viewable(launcher), what="launcher minimised")
        third = self.start_app()
        self.assertEqual(third.wait_exit(30), 0)
        wait_until(lambda: is_viewable(launcher), what="launcher shown again")

    def test_killed_copy_does_not_block_the_next(self):
        first = self.start_app()
        wait_window(LAUNCHER, first.pid)
        os.kill(first.pid, signal.SIGKILL)
        first.wait_exit(30)
        second = self.start_app()
        wait_window(LAUNCHER, second.pid)
        self.assertIsNone(second.proc.poll())


if __name__ == "__main__":
    unittest.main()
