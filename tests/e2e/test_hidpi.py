"""The windows on a HiDPI screen (2560x2048, 192 dpi). At scale 2 the launcher is drawn from real 2x
pixels, not from the 1x picture blown up. At fractional scales (Qt's QT_SCALE_FACTOR, and the desktop's own
Xft.dpi) its outline is given to the X server in device pixels: wherever the screen shows the desktop
behind, the pointer reaches the window behind, and wherever it shows the artwork, the pointer reaches the
launcher. The game window's edge strips and corner zones keep their logical widths at 1.5. The game page
has the window's scale.
Run with a class name (HiDpiLauncher, GameWindowEdges, PageAtTheWindowsScale) for one part."""
import os
import subprocess
import unittest

from zorvek_e2e import (LAUNCHER_PAGE, PAGE_START, DesktopTestCase, OwnDesktop, click, geometry, move_pointer,
                        root_pixel, run, screenshot, settled, wait_title_bar, wait_until, window_of_size, work_area)

from chromium_e2e import GAME_TITLE, alive, portal, sizes, wait_report

ROOT = os.environ.get("ZORVEK_TEST_ROOT", "/tmp")
XSHAPE = os.environ.get("ZORVEK_XSHAPE", "")
LAUNCHER = (1024, 793)
PAGE = (312, 229, 990, 682)  # the launcher page's area (logical left, top, right, bottom): web content
BEHIND = b"\xff\x00\xff"  # the colour of the window behind the launcher


def pixels(x, y, w, h, gray=False):
    """The screen's pixels in that rectangle, 8 bits a channel, one byte (gray) or three (rgb) each."""
    out = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8",
                          "gray:-" if gray else "rgb:-"], capture_output=True, check=True, timeout=30).stdout
    assert len(out) == w * h * (1 if gray else 3), "short screenshot"
    return out


def edge_energy(gray, w, h, scale):
    """Sum of squared differences between neighbouring pixels over the artwork (the page area left out)."""
    left, top, right, bottom = (round(v * scale) for v in PAGE)
    total = 0
    for y in range(h - 1):
        row, below = gray[y * w:(y + 1) * w], gray[(y + 1) * w:(y + 2) * w]
        if top <= y < bottom:
            segments = ((0, left), (right, w))
        else:
            segments = ((0, w),)
        for a, b in segments:
            r, d = row[a:b], below[a:b]
            total += sum((p - q) * (p - q) for p, q in zip(r, r[1:]))
            total += sum((p - q) * (p - q) for p, q in zip(r, d))
    return total


def pixel_repeated(gray, w, h):
    """The picture blown up 2x by repeating each pixel, as Qt shows a 1x picture at scale 2."""
    out = bytearray()
    for y in range(h):
        row = bytes(v for v in gray[y * w:(y + 1) * w] for _ in (0, 1))
        out += row + row
    return bytes(out)


def window_under(x, y):
    move_pointer(x, y)
    out = run("xdotool", "getmouselocation", "--shell")
    return int(dict(line.split("=", 1) for line in out.split())["WINDOW"])


class HiDpiDesktop(OwnDesktop, DesktopTestCase):
    # A desktop of this test's own: its resources (Xft.dpi) are set here, and a compositor shows fully
    # transparent points as the window behind, so that they can be told from drawn ones.
    DESKTOP_NAME = "hidpi-desktop"
    DESKTOP_OPTIONS = ("--size", "2560x2048", "--dpi", "192", "--compositor", "on")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A window of one colour behind the launcher (imagemagick's viewer showing a magenta picture).
        picture = os.path.join(ROOT, "behind.png")
        run("convert", "-size", "2560x1990", "xc:#ff00ff", picture)
        cls.behind = subprocess.Popen(["display", "-geometry", "+0+0", "-title", "behind", picture],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The viewer sets no _NET_WM_PID; on this desktop of our own its title is enough.
        try:
            wait_until(lambda: run("xdotool", "search", "--onlyvisible", "--name", "^behind$", check=False),
                       what="window behind")
        except AssertionError:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.behind.terminate()
        cls.behind.wait(10)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        run("xrdb", "-remove")

    def launcher_at(self, scale, env):
        """Starts the program; its launcher, settled, as (window, x, y, w, h) in device pixels."""
        app = self.start_app(env)
        size = tuple(int(v * scale + 0.5) for v in LAUNCHER)  # rounded as Qt rounds, halves up
        win = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, size), what="launcher at %g" % scale,
                         timeout=30)
        x, y, w, h = geometry(win)
        # The artwork above the page stays; the page below may still be loading. Mapped is not yet shown:
        # until the compositor has its first picture, the window behind shows through everywhere.
        top = round(PAGE[1] * scale)
        inside = self.inside_outline(win, w, top)

        def artwork_shown():
            shown = pixels(x, y, w, top)
            return not any(inside[i] and shown[3 * i:3 * i + 3] == BEHIND for i in range(w * top))

        wait_until(artwork_shown, what="the artwork on the screen inside its outline at %g" % scale, timeout=30)
        settled(lambda: pixels(x, y, w, top))
        return app, win, x, y, w, h

    def inside_outline(self, win, w, h):
        """One byte a point of the window's top h rows: 1 inside the outline the X server has for it."""
        inside = bytearray(w * h)
        lines = run(XSHAPE, str(win)).split("\n")
        self.assertNotEqual(lines[0], "unshaped")
        for line in filter(None, lines):
            rx, ry, rw, rh = (int(v) for v in line.split())
            for row in range(ry, min(ry + rh, h)):
                inside[row * w + rx:row * w + rx + rw] = b"\1" * rw
        return inside


class HiDpiLauncher(HiDpiDesktop):
    def test_scale_2_is_drawn_from_2x_pixels(self):
        energy = {}
        for scale in (1, 2):
            app, _, x, y, w, h = self.launcher_at(scale, {"QT_SCALE_FACTOR": str(scale)})
            try:
                gray = pixels(x, y, w, h, gray=True)
                screenshot("hidpi-launcher-scale-%d" % scale)
            finally:
                app.stop()
            if scale == 1:
                gray, w, h = pixel_repeated(gray, w, h), 2 * w, 2 * h
            energy[scale] = edge_energy(gray, w, h, 2)
        # Real 2x pixels carry detail (lettering, fret work, the metal's grain) that repeated ones cannot.
        self.assertGreater(energy[2], 1.15 * energy[1], energy)

    def test_outline_follows_the_artwork_at_fractional_scales(self):
        for scale, env, xft_dpi in ((1.5, {"QT_SCALE_FACTOR": "1.5"}, None), (1.5, {}, 144),
                                    (1.25, {"QT_SCREEN_SCALE_FACTORS": "1.25"}, None)):
            with self.subTest(scale=scale, xft_dpi=xft_dpi, env=env):
                run("xrdb", "-remove")
                if xft_dpi:
                    subprocess.run(["xrdb", "-merge"], input="Xft.dpi: %d\n" % xft_dpi, text=True, check=True,
                                   timeout=20)
                app, win, x, y, w, h = self.launcher_at(scale, env)
                try:
                    self.check_outline(win, x, y, w, h)
                    screenshot("hidpi-launcher-%g%s" % (scale, "-xft" if xft_dpi else ""))
                finally:
                    # Gone before the next case starts: a second start would hand itself to this one.
                    app.stop()

    def check_outline(self, win, x, y, w, h):
        shown = pixels(x, y, w, h)
        inside = self.inside_outline(win, w, h)
        # Where the screen shows the window behind, the launcher's outline does not reach.
        see_through_inside = [(i % w, i // w) for i in range(w * h)
                              if inside[i] and shown[3 * i:3 * i + 3] == BEHIND]
        self.assertEqual(see_through_inside[:10], [], "%d points show the desktop inside the outline"
                         % len(see_through_inside))

        # The pointer across the outline, along rows of the artwork's left and right edges: the first
        # drawn point takes it, the see-through point beside it lets it through.
        ours = window_under(x + round(w * 0.6), y + round(h * 0.6))
        behind = window_under(x + w + 20, y + 20)
        self.assertNotEqual(ours, behind)
        checked = 0
        for row in range(h // 12, h, h // 12):
            line = [shown[3 * (row * w + col):3 * (row * w + col) + 3] != BEHIND for col in range(w)]
            if True not in line:
                continue
            first = line.index(True)
            last = w - 1 - line[::-1].index(True)
            for drawn, beside in ((first, first - 1), (last, last + 1)):
                if 0 <= beside < w:
                    self.assertEqual(window_under(x + drawn, y + row), ours, (drawn, row))
                    self.assertEqual(window_under(x + beside, y + row), behind, (beside, row))
                    checked += 1
        self.assertGreater(checked, 10)


class GameWindowEdges(HiDpiDesktop):
    def drag(self, game, x, y):
        """Drags from (x, y) 30 device pixels up and left; the window's geometry once it has settled."""
        move_pointer(x, y)
        run("xdotool", "mousedown", "1")
        for step in range(1, 7):
            move_pointer(x - 5 * step, y - 5 * step)
        run("xdotool", "mouseup", "1")
        return settled(lambda: geometry(game), timeout=5)

    def test_edge_strips_and_corners_at_1_5(self):
        scale = 1.5
        app, launcher, x, y, _, _ = self.launcher_at(scale, {"QT_SCALE_FACTOR": str(scale)})
        # The page's start link, once the page has painted it.
        sx, sy = x + round((312 + 534) * scale), y + round((229 + 396) * scale)
        wait_until(lambda: sum(pixels(sx, sy, 1, 1)) > 200, what="launcher page")
        move_pointer(sx, sy)
        run("xdotool", "click", "1")
        area = tuple(int(v) for v in run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")[:4])
        game = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, area[2:]), what="game window",
                          timeout=30)
        # Its own restore button (at 510, 12 on the title bar's right piece, 550 wide).
        gx, gy, gw, _ = geometry(game)
        settled(lambda: pixels(gx + gw - round(550 * scale), gy, round(550 * scale), round(40 * scale)))
        move_pointer(gx + gw - round((550 - 510) * scale), gy + round(12 * scale))
        run("xdotool", "click", "1")
        wait_until(lambda: geometry(game)[2] < area[2], what="game window restored")
        settled(lambda: geometry(game))
        # Device offsets from the window's top-left corner, in logical pixels 0.67 across and 6, 8 or 200
        # down: the left strip is 2 logical pixels (3 device ones) wide, the corner zone 7 logical pixels
        # (0..6) tall; 2.67 across lies on the page, no longer on the strip.
        for (dx, dy), left, top in (((1, 300), True, False), ((1, 9), True, True), ((1, 12), True, False),
                                    ((4, 300), False, False)):
            with self.subTest(at=(dx, dy)):
                gx, gy, gw, gh = geometry(game)
                nx, ny, nw, nh = self.drag(game, gx + dx, gy + dy)
                self.assertEqual((nx < gx, ny < gy), (left, top), ((gx, gy, gw, gh), (nx, ny, nw, nh)))
                self.assertEqual(nx + nw, gx + gw)  # the right edge stays
        screenshot("hidpi-game-window-1.5")
        app.stop()


class PageAtTheWindowsScale(OwnDesktop, DesktopTestCase):
    """On a screen at scale 2, from each of Qt's ways to say so and the desktop's Xft.dpi, the game page has the window's device pixel
    ratio: its CSS pixels are the window's logical ones, as sharp as the title bar above it."""

    DESKTOP_NAME = "scale-2-desktop"
    DESKTOP_OPTIONS = ("--size", "2560x2048")

    def setUp(self):
        super().setUp()
        portal("start", "--game-page", "/test/host")
        self.addCleanup(portal, "start")

    def test_game_page_at_scale_2(self):
        # The desktop's own setting last: its resource stays on this desktop's server.
        for scale in ({"QT_SCALE_FACTOR": "2"}, {"QT_SCREEN_SCALE_FACTORS": "2"}, {"Xft.dpi": "192"}):
            with self.subTest(scale=scale):
                if "Xft.dpi" in scale:
                    subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", text=True, check=True, timeout=20)
                    self.addCleanup(run, "xrdb", "-remove")
                app = self.start_app({k: v for k, v in scale.items() if k.startswith("QT_")})
                launcher = wait_until(lambda: window_of_size(GAME_TITLE, app.pid, (2048, 1586)),
                                      what="launcher at scale 2")
                lx, ly, _, _ = geometry(launcher)
                start = (lx + 2 * (LAUNCHER_PAGE[0] + PAGE_START[0]), ly + 2 * (LAUNCHER_PAGE[1] + PAGE_START[1]))
                wait_until(lambda: sum(root_pixel(*start)) > 200, what="launcher page shown", timeout=30)
                loads = len(sizes())
                click(*start)
                wait_until(lambda: len(sizes()) > loads, what="game page loaded", timeout=30)
                def pages():
                    out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % app.pid, check=False)
                    return sorted((int(w) for w in out.split()), key=lambda w: geometry(w)[2] * geometry(w)[3])
                # The game page's, bigger than the launcher's.
                page = wait_until(lambda: [w for w in pages() if geometry(w)[2] > 1400], what="game page window")[-1]
                game = wait_until(lambda: window_of_size(GAME_TITLE, app.pid, work_area()[2:]), what="game window")
                wait_title_bar(game)
                screenshot("chromium-scale-2-" + next(iter(scale)))
                _, _, pw, ph = geometry(int(page))
                wait_report("size", "%dx%dx2" % (pw // 2, ph // 2), "the page's CSS size at the window's scale")
                browsers = [int(p) for p in run("pgrep", "-P", str(app.pid), "-x", "chromium", check=False).split()]
                app.stop()
                wait_until(lambda: not any(alive(p) for p in browsers), 30, what="browser ended")


if __name__ == "__main__":
    unittest.main()
