"""The page area never flashes white or grey: until the page has drawn, it shows what it showed before (the
window's own colour, or the page's last frame). Watched at the X level every few milliseconds
(tests/tools/xsample): as the game window opens, into and out of full screen, and as a killed browser's page
comes back."""
import os
import signal
import subprocess
import threading
import time
import unittest

from zorvek_e2e import (click, geometry, key, launcher_start_point, screenshot, wait_launcher_page, wait_until,
                        window_of_size, work_area)

from chromium_window import ChromiumWindow
from chromium_e2e import GAME_TITLE

SCREEN = (0, 0, 1280, 1024)


def flash_colour(colour):
    """White, or the light greys a browser fills a page with before it has drawn."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    return min(r, g, b) >= 0xc0 and max(r, g, b) - min(r, g, b) <= 4


class Samples:
    """The colours of a rectangle of the screen, as they change, from now until stop()."""

    def __init__(self, rect):
        self.proc = subprocess.Popen([os.environ["ZORVEK_XSAMPLE"], *map(str, rect), "2"], stdout=subprocess.PIPE,
                                     text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise AssertionError("xsample did not start")
        self.lines = []
        self.reader = threading.Thread(target=lambda: self.lines.extend(l.split() for l in self.proc.stdout),
                                       daemon=True)
        self.reader.start()
        wait_until(lambda: self.lines, what="the first sample")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.reader.join(10)
        self.proc.stdout.close()
        return [(int(line[0]), int(line[1], 16), line[2:]) for line in self.lines]


def flashes(samples):
    """The samples that show white or grey where neither the first nor the last one did, over a quarter of
    their points at least: a frame the browser fills before it has drawn covers the area; a point or two of
    the page's own light colours, met as its picture moves to the window's new size, is not one."""
    known = set(samples[0][2]) | set(samples[-1][2])
    found = []
    for t, _, colours in samples:
        flash = [c for c in colours if flash_colour(c) and c not in known]
        if flash and 4 * len(flash) >= len(colours):
            found.append((t, sorted(set(flash)), "%d of %d points" % (len(flash), len(colours))))
    return found


class PageFrames(ChromiumWindow):
    def watched(self, rect, action, drawn, what):
        samples = Samples(rect)
        try:
            action()
            wait_until(drawn, what=what, timeout=30)
            # A moment more: a late flash after the first frame counts too.
            end = time.monotonic() + 0.3
            wait_until(lambda: time.monotonic() > end, what="a moment")
        finally:
            seen = samples.stop()
        found = flashes(seen)
        # Which window the screen showed at the rectangle's centre, and its colours, as they changed.
        trace = ["%d ms 0x%x %s" % (t, w, " ".join(sorted(set(c)))) for t, w, c in seen]
        return found, trace

    def test_no_white_or_grey_frames(self):
        wa = work_area()
        # Inside the page area both in the maximised window and on the whole screen.
        inside = (wa[0] + 100, wa[1] + 150, wa[2] - 200, wa[3] - 300)
        wait_launcher_page(self.launcher)
        game = []
        killed = []

        def game_window():
            game[:] = [window_of_size(GAME_TITLE, self.app.pid, (wa[2], wa[3]))]
            return game[0]

        def drawn(place, new_browser=False):
            def check():
                if not game and not game_window():
                    return False
                # The next browser's page in its place in the game window (X may give its window the killed
                # one's id).
                if new_browser and (not self.browsers() or set(self.browsers()) & set(killed)
                                    or self.page_origin() != self.page_area()[:2]):
                    return False
                return geometry(game[0]) == place and self.game_painted()
            return check

        def kill_browser():
            killed[:] = self.browsers()
            for pid in killed:
                os.kill(pid, signal.SIGKILL)

        cases = (("game window start", lambda: click(*launcher_start_point(self.launcher)), drawn(wa)),
                 ("full screen", lambda: key("F11"), drawn(SCREEN)),
                 ("full screen left", lambda: key("F11"), drawn(wa)),
                 ("browser back after a kill", kill_browser, drawn(wa, new_browser=True)))
        for name, action, done in cases:
            with self.subTest(name):
                found, trace = self.watched(inside, action, done, "the game page drawn: " + name)
                screenshot("frames-" + name.replace(" ", "-"))
                self.assertEqual(found, [], "white or grey frames: %s; seen:\n%s" % (name, "\n".join(trace)))

if __name__ == "__main__":
    unittest.main()
