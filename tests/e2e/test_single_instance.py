"""One running copy per user: a second start brings the first forward and ends with 0, showing nothing;
a socket left by a killed copy does not stop the next start; a start while the first is ending waits for
it to be gone."""
import os
import re
import signal
import subprocess
import unittest

from zorvek_e2e import (DesktopTestCase, ManagedWindows, close_window, find_windows, is_viewable, key, process_tree,
                        run, wait_box, wait_until, wait_window)

LAUNCHER = "TamberlyOrrinath"


def window_pid(window):
    """The window's _NET_WM_PID, or None for a window that is gone."""
    found = re.search(r"= (\d+)", run("xprop", "-id", str(window), "_NET_WM_PID", check=False))
    return int(found.group(1)) if found else None


class SingleInstance(DesktopTestCase):
    def test_second_start_brings_the_first_forward(self):
        first = self.start_app()
        launcher = wait_window(LAUNCHER, first.pid)

        managed = ManagedWindows()
        second = self.start_app()
        self.assertEqual(second.wait_exit(30), 0)
        # Nothing of the second copy was ever shown, not even for a moment: whatever window came meanwhile
        # is the first copy's, or its game page's browser's.
        firsts = process_tree(first.pid)
        self.assertEqual([(w, window_pid(w)) for w in managed.new_ones() if window_pid(w) not in firsts], [])
        # xdotool's search walks the window tree, and misses a window while others come and go in it.
        wait_until(lambda: find_windows(LAUNCHER) == [launcher], 5, what="the one launcher listed")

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

    def test_start_while_the_first_ends_waits_for_it(self):
        first = self.start_app()
        launcher = wait_window(LAUNCHER, first.pid)
        # The first copy's very end held back for seconds, everything it holds still held: its exit call
        # is delayed by strace.
        tracer = subprocess.Popen(["strace", "-qq", "-p", str(first.pid), "-e", "trace=exit_group",
                                   "-e", "inject=exit_group:delay_enter=8000000"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (tracer.poll() is None) and (tracer.kill(), tracer.wait()))
        wait_until(lambda: "TracerPid:\t%d\n" % tracer.pid in open("/proc/%d/status" % first.pid).read(),
                   what="strace attached")
        close_window(launcher)
        wait_box("登录器", first.pid)
        key("Return")
        # Its end waits for the game page's browser, up to its grace of 3 s, slower on a busy machine.
        wait_until(lambda: not find_windows(LAUNCHER, first.pid, visible=False), 30, what="first copy closing")

        second = self.start_app()

        def first_ended():
            shown = find_windows(LAUNCHER, second.pid, visible=False)
            if first.proc.poll() is not None:
                return True
            if second.proc.poll() is not None:
                self.fail("the second start ended (with %d) while the first was ending; its output ends: %r"
                          % (second.proc.returncode, second.output()[-300:]))
            self.assertEqual(shown, [], "the second copy started while the first still ran")
            return False

        wait_until(first_ended, timeout=30,
                   what=lambda: "first copy ended (it still runs; the second's output: %r)" % second.output()[-300:])
        self.assertEqual(first.proc.returncode, 0)
        wait_window(LAUNCHER, second.pid)
        self.assertIsNone(second.proc.poll())


if __name__ == "__main__":
    unittest.main()
