"""The page area never flashes white or grey: until the page has drawn its new size, it shows what it showed
before (its last frame). Watched at the X level every few milliseconds (tests/tools/xsample), into and out
of full screen."""
import os
import subprocess
import threading
import time
import unittest

from zorvek_e2e import geometry, key, screenshot, wait_until, work_area

from chromium_window import ChromiumWindow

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
    """The samples that show white or grey where neither the first nor the last one did."""
    known = set(samples[0][2]) | set(samples[-1][2])
    return [(t, sorted({c for c in colours if flash_colour(c) and c not in known}))
            for t, _, colours in samples if any(flash_colour(c) and c not in known for c in colours)]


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
        game = self.open_game()
        wait_until(self.game_painted, what="the game page drawn", timeout=30)
        cases = (("full screen", SCREEN), ("full screen left", wa))
        for name, place in cases:
            with self.subTest(name):
                found, trace = self.watched(inside, lambda: key("F11"),
                                            lambda: geometry(game) == place and self.game_painted(),
                                            "the game page drawn: " + name)
                screenshot("frames-" + name.replace(" ", "-"))
                self.assertEqual(found, [], "white or grey frames: %s; seen:\n%s" % (name, "\n".join(trace)))


if __name__ == "__main__":
    unittest.main()
