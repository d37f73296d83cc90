"""The launcher's soft edge with and without a compositor. Without one, the X server shows every point inside
the window's outline as opaque: where the desktop publishes its background picture (_XROOTPMAP_ID), the
edge is blended with it as a compositor would; where it does not, the shadow is left out of the outline and
the other half-transparent points show the artwork's own colour (not the premultiplied, darkened one). Each
on a light and on a dark desktop, so that a dark band around the title shows against one of them. With a
compositor (picom), the soft edge is blended with what lies below. Points too faint to show anything (an
alpha below 16 of 255, their colour a guess) are left out of the outline where they would be shown opaque,
at scale 1 and 2."""
import os
import subprocess
import unittest

from zorvek_e2e import browser_windows_on_desktop, DesktopTestCase, OwnDesktop, geometry, run, screenshot, settled, wait_until, wait_window

IMAGES = os.path.join(os.environ.get("ZORVEK_SOURCE_DIR", ""), "res", "images")
XROOTBG = os.environ.get("ZORVEK_XROOTBG", "")
DESKTOPS = {"light": (0xe8, 0xe4, 0xdc), "dark": (0x20, 0x28, 0x30)}


def artwork(scale=1):
    """Every half-transparent point of the artwork for that scale, away from the page area, in its device
    pixels: (x, y, (r, g, b), alpha)."""
    points = artwork.points.get(scale)
    if points is None:
        points = artwork.points[scale] = []
        picture = os.path.join(IMAGES, "bg.png" if scale == 1 else "bg@%dx.png" % scale)
        for line in run("convert", picture, "-depth", "8", "txt:-", timeout=60).splitlines()[1:]:
            where, _, rest = line.partition(":")
            r, g, b, a = (int(float(v)) for v in rest.split("(", 1)[1].split(")", 1)[0].split(",")[:4])
            x, y = (int(v) for v in where.split(","))
            if 0 < a < 255 and not (300 * scale <= x <= 1000 * scale and 220 * scale <= y <= 690 * scale):
                points.append((x, y, (r, g, b), a))
    return points


artwork.points = {}


def soft_edge_points(count=6):
    """Bright half-transparent points of the artwork."""
    found = [p for p in artwork() if 60 <= p[3] <= 150 and sum(p[2]) >= 180]
    found.sort(key=lambda p: -sum(p[2]))
    return found[:count]


def title_shadow_points():
    """Points of the shadow around the title, dark and half transparent, from its faint edge to its
    darkest part."""
    found = sorted((p for p in artwork() if 430 <= p[0] <= 870 and 40 <= p[1] <= 160 and max(p[2]) < 40),
                   key=lambda p: p[3])
    return found[::max(1, len(found) // 12)]


def faint_points(scale):
    """Points of the artwork too faint to show that are not shadow (bright once the alpha is taken out):
    the red and olive specks of a streak above the frame's top left corner among them."""
    found = [p for p in artwork(scale) if p[3] < 16 and max(p[2]) >= 64]
    return found[::max(1, len(found) // 40)]


def pixels(x, y, w, h):
    """The screen's pixels in that rectangle, 8 bits a channel, three bytes each."""
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8",
                           "rgb:-"], capture_output=True, check=True, timeout=30).stdout


def blended(colour, alpha, behind):
    a = alpha * 254 / (255 * 255)
    return [round(c * a + d * (1 - a)) for c, d in zip(colour, behind)]


class Outline:
    def set_desktop(self, how, colour):
        run(XROOTBG, how, "%02x%02x%02x" % colour)
        self.addCleanup(run, XROOTBG, "plain", "000000")

    def launcher_points(self, points, scale=1):
        """For each point: what the screen shows there, the artwork's colour, its alpha, and what the screen
        shows beside the launcher (under a fully transparent point)."""
        app = self.start_app({"QT_SCALE_FACTOR": str(scale)} if scale != 1 else None)
        win = wait_window("TamberlyOrrinath", app.pid)
        wait_until(lambda: geometry(win)[2] == 1024 * scale, what="launcher size")
        x, y, w, h = geometry(win)
        # A page's window may stand on the desktop for a moment before it is placed in ours: the desktop is
        # read once none does.
        wait_until(lambda: not browser_windows_on_desktop(), what="browser's windows placed")
        shown = settled(lambda: pixels(x, y, w, h))
        self.assertTrue(points, "the artwork has such points")

        def at(px, py):
            i = 3 * (py * w + px)
            return tuple(shown[i:i + 3])
        behind = at(3, 3)  # a fully transparent corner of the artwork
        return [(at(px, py), colour, alpha, behind) for px, py, colour, alpha in points]

    def check_faint_points(self, scale):
        """Without a compositor and a published background: where every point inside the outline is opaque."""
        desktop = DESKTOPS["light"]
        self.set_desktop("plain", desktop)
        for shown, colour, alpha, behind in self.launcher_points(faint_points(scale), scale):
            self.assertEqual(shown, desktop, (colour, alpha))
        screenshot("outline-without-compositor-faint-%d" % scale)

    def assertClose(self, shown, wanted, tolerance, *context):
        for s, c in zip(shown, wanted):
            self.assertLessEqual(abs(s - c), tolerance, (shown, wanted) + context)


class WithoutCompositor(DesktopTestCase, Outline):
    def test_unpublished_desktop_shadow_left_out_edges_in_their_own_colour(self):
        for name, desktop in DESKTOPS.items():
            with self.subTest(desktop=name):
                try:
                    self.set_desktop("plain", desktop)
                    edges, shadow = soft_edge_points(), title_shadow_points()
                    found = self.launcher_points(edges + shadow)
                    for shown, colour, alpha, behind in found[:len(edges)]:
                        self.assertClose(shown, colour, 6, alpha)
                    for shown, colour, alpha, behind in found[len(edges):]:
                        self.assertEqual(behind, desktop)
                        self.assertClose(shown, desktop, 2, colour, alpha)
                    screenshot("outline-without-compositor-%s" % name)
                finally:
                    self.doCleanups()  # the program ends before the next desktop's

    def test_faint_points_show_the_desktop(self):
        self.check_faint_points(1)

    def test_published_background_blends_the_edge(self):
        for name, desktop in DESKTOPS.items():
            with self.subTest(desktop=name):
                try:
                    self.set_desktop("publish", desktop)
                    for shown, colour, alpha, behind in self.launcher_points(soft_edge_points() + title_shadow_points()):
                        self.assertEqual(behind, desktop)
                        self.assertClose(shown, blended(colour, alpha, desktop), 3, colour, alpha)
                    screenshot("outline-without-compositor-published-%s" % name)
                finally:
                    self.doCleanups()  # the program ends before the next desktop's


class WithoutCompositorAt2(OwnDesktop, DesktopTestCase, Outline):
    """The 2x artwork, on a screen with room for it."""
    DESKTOP_NAME = "large-desktop"
    DESKTOP_OPTIONS = ("--size", "2560x2048")

    def test_faint_points_show_the_desktop(self):
        self.check_faint_points(2)


class WithCompositor(OwnDesktop, DesktopTestCase, Outline):
    DESKTOP_NAME = "compositor-desktop"
    DESKTOP_OPTIONS = ("--compositor", "on")

    def test_edges_blend_with_the_desktop(self):
        for name, desktop in DESKTOPS.items():
            with self.subTest(desktop=name):
                try:
                    self.set_desktop("publish", desktop)
                    for shown, colour, alpha, behind in self.launcher_points(soft_edge_points() + title_shadow_points()):
                        self.assertClose(shown, blended(colour, alpha, behind), 8, colour, alpha, behind)
                    screenshot("outline-with-compositor-%s" % name)
                finally:
                    self.doCleanups()  # the program ends before the next desktop's


if __name__ == "__main__":
    unittest.main()
