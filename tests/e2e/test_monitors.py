"""Two monitors side by side, of different sizes, each with its own panel (Xorg's dummy driver gives real
RandR monitors): the launcher opens on the monitor with the pointer, the game window maximises on the
launcher's monitor to that monitor's own work area, and the window manager and the program settle after a
handful of configure events instead of moving the window back and forth. With a scale of its own on each
monitor, the launcher is drawn from the pixels of the monitor it is on, also after a move to the other."""
import os
import re
import subprocess
import unittest

from zorvek_e2e import (DesktopTestCase, OwnDesktop, ROOT, click, find_windows, geometry, geometry_or_none,
                        launcher_start_point, move_pointer, run, screenshot, settled, stays, wait_launcher_page,
                        wait_title_bar, wait_until, window_of_size, work_area)

from test_hidpi import PAGE, edge_energy, pixel_repeated, pixels
from top_level_watch import TopLevelWatch

MAX_RESTORE = (510, 12)  # the maximise/restore button's centre in the title bar's right piece (550 wide)
LAUNCHER = (1024, 793)


def monitors():
    """The monitors as (x, y, w, h), left to right."""
    found = []
    for line in run("xrandr", "--listmonitors").splitlines()[1:]:
        m = re.search(r"(\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)", line)
        w, h, x, y = (int(v) for v in m.groups())
        found.append((x, y, w, h))
    return sorted(found)


def work_area_of(monitor):
    """The monitor less the panel standing on it (tint2 puts one along the bottom of each monitor)."""
    x, y, w, h = monitor
    for panel in run("xdotool", "search", "--class", "tint2").split():
        px, py, pw, ph = geometry(int(panel))
        if x <= px < x + w and ph < h // 4:
            return x, y, w, py - y
    raise AssertionError("no panel on monitor %s" % (monitor,))


def centred(size, area):
    """Where a window of this size lies when centred on the area, as Qt centres it."""
    x, y, w, h = area
    cx, cy = x + (w - 1) // 2, y + (h - 1) // 2
    return cx - (size[0] - 1) // 2, cy - (size[1] - 1) // 2


def start_launcher_centred_on(case, area):
    """Starts the program for `case` and checks that its launcher shows centred on `area`; returns the
    program and the launcher."""
    app = case.start_app()
    launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, LAUNCHER), what="launcher")
    x, y, _, _ = geometry(launcher)
    ex, ey = centred(LAUNCHER, area)
    case.assertLessEqual(max(abs(x - ex), abs(y - ey)), 1, ("launcher at", (x, y), "centre of", area))
    return app, launcher


class ConfigureCounter:
    """Counts the ConfigureNotify events of one window, as seen by another X client (xev)."""

    def __init__(self, test, window):
        self.path = os.path.join(ROOT or "/tmp", "xev-%#x.log" % window)
        self.out = open(self.path, "w")
        self.proc = subprocess.Popen(["xev", "-id", str(window), "-event", "structure"], stdout=self.out,
                                     stderr=subprocess.DEVNULL)
        test.addCleanup(self.stop)

    def count(self):
        self.out.flush()
        with open(self.path) as f:
            return f.read().count("ConfigureNotify event")

    def quiet(self, seconds=1.0, timeout=20.0):
        """The count once no event has come for `seconds`."""
        last = [self.count()]

        def unchanged():
            now = self.count()
            same = now == last[0]
            last[0] = now
            return same

        wait_until(lambda: stays(unchanged, seconds), timeout, interval=0,
                   what=lambda: "configure events to stop (%d so far)" % self.count())
        return last[0]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.out.close()


class TwoMonitors(OwnDesktop, DesktopTestCase):
    DESKTOP_NAME = "two-monitor-desktop"
    DESKTOP_OPTIONS = ("--server", "xorg", "--screens", "2", "--size", "1280x1024,1600x1200")

    def test_game_opens_and_stays_on_the_launchers_monitor(self):
        first, second = monitors()
        self.assertEqual(first[0] + first[2], second[0], "monitors side by side")
        area = work_area_of(second)
        move_pointer(second[0] + second[2] // 2, second[1] + second[3] // 2)

        app, launcher = start_launcher_centred_on(self, area)
        wait_launcher_page(launcher)

        # Watched from before the click: a bounce through the first monitor comes before any look could.
        watch = TopLevelWatch()
        self.addCleanup(watch.stop)
        click(*launcher_start_point(launcher))
        game = wait_until(lambda: [w for w in find_windows("TamberlyOrrinath", app.pid) if w != launcher],
                          what="game window")[0]
        events = ConfigureCounter(self, game)
        wait_until(lambda: geometry_or_none(game) == area, 30,
                   what=lambda: "game window on %s, not %s" % (area, geometry_or_none(game)))
        settled_count = events.quiet()
        self.assertLessEqual(settled_count, 12, "configure events while maximising")
        shown = watch.places_shown(game)
        self.assertTrue(shown, "the game window's places, from its first map: none seen")
        elsewhere = [p for p in shown if not second[0] <= p[0] + p[2] // 2 < second[0] + second[2]]
        self.assertEqual(elsewhere, [], "shown off the launcher's monitor on its way: %s" % shown)
        self.assertEqual(geometry(game), area, "the panel of the monitor stays uncovered")
        wait_title_bar(game)
        screenshot("monitors-game-on-second")

        # Restored and maximised again with its own button: still on its monitor, still settling at once.
        for state in ("restored", "maximised"):
            before = events.count()
            gx, gy, gw, _ = geometry(game)
            click(gx + gw - 550 + MAX_RESTORE[0], gy + MAX_RESTORE[1])
            if state == "restored":
                wait_until(lambda: geometry_or_none(game) not in (None, area),
                           what=lambda: "restored, not %s" % (geometry_or_none(game),))
            else:
                wait_until(lambda: geometry_or_none(game) == area,
                           what=lambda: "maximised again on %s, not %s" % (area, geometry_or_none(game)))
            self.assertLessEqual(events.quiet() - before, 12, "configure events when %s" % state)
            gx, gy, gw, gh = geometry(game)
            self.assertTrue(second[0] <= gx + gw // 2 < second[0] + second[2], "%s on the second monitor" % state)
        self.assertEqual(geometry(game), area)



class TwoMonitorsWithoutStruts(OwnDesktop, DesktopTestCase):
    """A desktop whose bar declares no strut (GNOME's top bar): only the window manager's one work area
    keeps the bar's strip, and the launcher centres on what is left of its monitor. Openbox's margins are
    that bar here."""
    DESKTOP_NAME = "two-monitor-margin-desktop"
    DESKTOP_OPTIONS = ("--server", "xorg", "--screens", "2", "--size", "1280x1024,1600x1200", "--panel", "none")
    BAR = 32

    def keep_top_strip(self):
        config = os.path.join(self.desktop_state, "home", ".config", "openbox")
        os.makedirs(config, exist_ok=True)
        with open("/etc/xdg/openbox/rc.xml") as f:
            rc = f.read()
        rc = re.sub(r"(<margins>\s*<top>)0(</top>)", r"\g<1>%d\2" % self.BAR, rc)
        with open(os.path.join(config, "rc.xml"), "w") as f:
            f.write(rc)
        run("openbox", "--reconfigure")
        wait_until(lambda: work_area()[1] == self.BAR,
                   what=lambda: "work area below the strip, not %s" % (work_area(),))

    def test_launcher_centres_on_the_work_area(self):
        self.keep_top_strip()
        first, second = monitors()
        area = (second[0], self.BAR, second[2], second[3] - self.BAR)
        move_pointer(second[0] + second[2] // 2, second[1] + second[3] // 2)
        start_launcher_centred_on(self, area)
        screenshot("monitors-without-struts")


class MixedScales(OwnDesktop, DesktopTestCase):
    DESKTOP_NAME = "mixed-scale-desktop"
    DESKTOP_OPTIONS = ("--server", "xorg", "--screens", "2", "--size", "1280x1024,2560x2048")
    SCALES = {"QT_SCREEN_SCALE_FACTORS": "DUMMY0=1;DUMMY1=2"}

    def launcher(self, app, scale):
        size = (LAUNCHER[0] * scale, LAUNCHER[1] * scale)
        win = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, size), 30,
                         what="launcher of %dx%d" % size)
        x, y, w, h = geometry(win)
        return win, x, y, w, h

    def artwork(self, x, y, w, h, scale):
        """The launcher's picture above its page area, which may still be loading."""
        return pixels(x, y, w, round(PAGE[1] * scale), gray=True), w, round(PAGE[1] * scale)

    def test_launcher_follows_the_scale_of_its_monitor(self):
        first, second = monitors()
        # The picture at scale 1, opened on the first monitor: what the launcher must look like there.
        move_pointer(first[0] + first[2] // 2, first[1] + first[3] // 2)
        app = self.start_app(self.SCALES)
        _, x, y, w, h = self.launcher(app, 1)
        reference = settled(lambda: self.artwork(x, y, w, h, 1))
        app.stop()

        # Opened on the second monitor, at scale 2: drawn from 2x pixels.
        move_pointer(second[0] + second[2] // 2, second[1] + second[3] // 2)
        app = self.start_app(self.SCALES)
        win, x, y, w, h = self.launcher(app, 2)
        self.assertTrue(second[0] <= x and x + w <= second[0] + second[2], (x, w))
        sharp, sw, sh = settled(lambda: self.artwork(x, y, w, h, 2))
        gray, rw, rh = reference
        self.assertGreater(edge_energy(sharp, sw, sh, 2),
                           1.15 * edge_energy(pixel_repeated(gray, rw, rh), 2 * rw, 2 * rh, 2))
        screenshot("monitors-launcher-at-2")

        # Dragged by its ornament until its middle is on the first monitor, at (100, 100) there: drawn again
        # there, from the 1x pixels, at half the size in device pixels.
        sx, sy = x + 650 * 2, y + 200 * 2
        ex, ey = first[0] + 100 + 650 * 2, first[1] + 100 + 200 * 2
        move_pointer(sx, sy)
        run("xdotool", "mousedown", "1")
        for step in range(1, 21):
            move_pointer(sx + (ex - sx) * step // 20, sy + (ey - sy) * step // 20)
        run("xdotool", "mouseup", "1")
        _, x, y, w, h = self.launcher(app, 1)
        self.assertTrue(first[0] <= x and x + w <= first[0] + first[2], (x, w))
        moved = settled(lambda: self.artwork(x, y, w, h, 1))
        screenshot("monitors-launcher-moved-to-1")
        diff = sum(abs(p - q) for p, q in zip(moved[0], gray)) / len(gray)
        self.assertLess(diff, 2.0, "mean difference from the picture drawn at scale 1")


if __name__ == "__main__":
    unittest.main()
