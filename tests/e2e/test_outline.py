"""The launcher's outline with and without a compositor. Without one, the X server shows every point inside
the window's mask as opaque: a half-transparent edge point must show the artwork's own colour, not its
premultiplied, darkened one (a dark halo). With one (picom), the soft edge is blended with what lies
below."""
import os
import unittest

from zorvek_e2e import DesktopTestCase, OwnDesktop, geometry, grab, run, screenshot, settled, wait_until, wait_window

BG = os.path.join(os.environ.get("ZORVEK_SOURCE_DIR", ""), "res", "images", "bg.png")


def soft_edge_points(count=6):
    """Bright half-transparent points of the artwork, away from the page area: (x, y, (r, g, b), alpha)."""
    out = run("convert", BG, "txt:-", timeout=60)
    found = []
    for line in out.splitlines()[1:]:
        where, _, rest = line.partition(":")
        values = rest.split("(", 1)[1].split(")", 1)[0].split(",")
        r, g, b, a = (int(float(v)) for v in values[:4])
        x, y = (int(v) for v in where.split(","))
        in_page = 300 <= x <= 1000 and 220 <= y <= 690
        if 60 <= a <= 150 and r + g + b >= 180 and not in_page:
            found.append((x, y, (r, g, b), a))
    found.sort(key=lambda p: -sum(p[2]))
    return found[:count]


def screen_pixel(x, y):
    """The colour on screen at (x, y), 8 bits a channel."""
    out = run("import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-")
    return tuple(int(v) for v in out.splitlines()[-1].split("(", 1)[1].split(")", 1)[0].split(",")[:3])


class Outline:
    def launcher_points(self):
        """For each soft edge point: what the screen shows there, the artwork's colour, its alpha, and what
        the screen shows beside the launcher (under a fully transparent point)."""
        app = self.start_app()
        win = wait_window("TamberlyOrrinath", app.pid)
        wait_until(lambda: geometry(win)[2] == 1024, what="launcher size")
        x, y, w, h = geometry(win)
        settled(lambda: grab(x, y, w, h))
        points = soft_edge_points()
        self.assertTrue(points, "the artwork has soft edges")
        behind = screen_pixel(x + 3, y + 3)  # a fully transparent corner of the artwork
        return [(screen_pixel(x + px, y + py), colour, alpha, behind) for px, py, colour, alpha in points]


class WithoutCompositor(DesktopTestCase, Outline):
    def test_edges_show_their_own_colour(self):
        for shown, colour, alpha, _ in self.launcher_points():
            for s, c in zip(shown, colour):
                self.assertLessEqual(abs(s - c), 6, (shown, colour, alpha))
        screenshot("outline-without-compositor")


class WithCompositor(OwnDesktop, DesktopTestCase, Outline):
    DESKTOP_NAME = "compositor-desktop"
    DESKTOP_OPTIONS = ("--compositor", "on")

    def test_edges_blend_with_the_desktop(self):
        for shown, colour, alpha, behind in self.launcher_points():
            a = alpha * 254 / (255 * 255)
            blended = [round(c * a + d * (1 - a)) for c, d in zip(colour, behind)]
            for s, c in zip(shown, blended):
                self.assertLessEqual(abs(s - c), 8, (shown, blended, colour, alpha, behind))
        screenshot("outline-with-compositor")


if __name__ == "__main__":
    unittest.main()
