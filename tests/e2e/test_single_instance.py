"""One running copy per user and portal: a second start brings the first forward and ends with 0, showing
nothing; a socket left by a killed copy does not stop the next start; a start while the first is ending
waits for it to be gone. A build for another portal runs beside it, each with its game.
    test_single_instance.py [CLASS]   SingleInstance, or TwoPortals (with a second build)"""
import os
import re
import signal
import subprocess
import sys
import unittest

from zorvek_e2e import (DesktopTestCase, ManagedWindows, click, close_window, find_windows, geometry, is_viewable, key,
                        launcher_start_point, process_tree, run, wait_box, wait_launcher_page, wait_until, wait_window,
                        window_of_size, work_area)

from chromium_e2e import BASE, PORTAL_LOG, SOURCE, picture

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


class TwoPortals(DesktopTestCase):
    """This build and one for a second portal (tests/build/second_portal.sh), started one after the other by
    the same player: each has its own browser on its own profile and shows its own game."""

    def test_side_by_side(self):
        second_base = int(os.environ["ZORVEK_SECOND_PORT"])
        second_log = os.path.join(os.environ["ZORVEK_TEST_ROOT"], "second-portal.log")
        with open(second_log, "w") as log:
            portal = subprocess.Popen([sys.executable, "-u", os.path.join(SOURCE, "demo", "portal"), "--still",
                                       "--base-port", str(second_base)], stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: (portal.terminate(), portal.wait(10)))
        wait_until(lambda: "portal ready" in open(second_log).read(), 20, what="second portal up")
        builds = ((None, BASE, PORTAL_LOG), (os.environ["ZORVEK_SECOND_BINARY"], second_base, second_log))
        browsers = []
        for binary, base, log in builds:
            app = self.start_app(binary=binary)
            launcher = wait_until(lambda: window_of_size(LAUNCHER, app.pid, (1024, 793)), 30,
                                  what=lambda: "launcher of the build for %d (it %s; its output: %r)" % (
                                      base, "runs" if app.proc.poll() is None else "ended with %d" % app.proc.returncode,
                                      app.output()[-300:]))
            wait_launcher_page(launcher)
            click(*launcher_start_point(launcher))
            wa = work_area()
            game = wait_until(lambda: window_of_size(LAUNCHER, app.pid, wa[2:]), 30, what="game window for %d" % base)
            with open(log) as f:
                wait_until(lambda: any(line.startswith("%d GET /ztweb/start.php" % base) for line in f), 30,
                           what="game page asked of the portal on %d" % base)
            # The game page's dark scene in its browser's window, the biggest, not the game window's own brown.
            def painted():
                out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % app.pid, check=False)
                pages = sorted((geometry(int(w)) for w in out.split()), key=lambda g: g[2] * g[3])
                return pages and pages[-1][2] > 1000 and sum(picture(pages[-1][0] + 600, pages[-1][1] + 500, 1, 1)) < 200
            wait_until(painted, 30, what="game painted for %d" % base)
            browser = [int(p) for p in run("pgrep", "-P", str(app.pid), "-x", "chromium", check=False).split()]
            self.assertEqual(len(browser), 1, "one browser of its own")
            with open("/proc/%d/cmdline" % browser[0]) as f:
                profile = [a for a in f.read().split("\0") if a.startswith("--user-data-dir=")]
            self.assertEqual(len(profile), 1)
            self.assertTrue(profile[0].endswith("/chromium-127.0.0.1-%d" % base), profile)
            browsers.append((app, game))
        for app, game in browsers:
            self.assertIsNone(app.proc.poll(), "both run")
            self.assertTrue(is_viewable(game), "both games shown")


if __name__ == "__main__":
    unittest.main()
