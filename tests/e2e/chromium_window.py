"""The program on chromium for the end-to-end tests of its pages: started, its launcher up, the game window
opened on request, the browser's windows watched from start to end."""
import os
import re
import shutil

from top_level_watch import TopLevelWatch
from zorvek_e2e import (DesktopTestCase, click, geometry, is_viewable, launcher_start_point, run, screenshot,
                        wait_launcher_page, wait_until, window_of_size, work_area)

from chromium_e2e import alive, picture


class ChromiumWindow(DesktopTestCase):
    """The program on Chromium, its launcher up; the game window opened on request."""

    def setUp(self):
        super().setUp()
        # The program ends its browser without waiting for it, and the browser writes its profile in the
        # home until it has ended: the next case's home is made only once it has.
        ending = []
        self.addCleanup(lambda: wait_until(lambda: not any(alive(p) for p in ending), 30, what="browser ended"))
        # Watched from before the start to the end: checked once the program has ended.
        watch = TopLevelWatch()
        self.addCleanup(lambda: (watch.stop(), self.assertEqual(watch.browsers_on_desktop(self.app), [],
                                                                 "the browser's windows on the desktop")))
        self.app = self.start_app({"PATH": self.browser_with_a_camera()})
        self.addCleanup(lambda: ending.extend(self.browsers()))
        self.addCleanup(lambda: screenshot("chromium-end-" + self._testMethodName))
        self.launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, (1024, 793)),
                                   what="launcher")

    @staticmethod
    def browser_with_a_camera():
        """A PATH whose chromium has a camera (chromium's own stand-in): a test machine has none, and a page
        refused one would be told it is missing whether or not the program refuses it."""
        folder = os.path.join(os.environ["ZORVEK_TEST_ROOT"], "camera-bin")
        os.makedirs(folder, exist_ok=True)
        wrapper = os.path.join(folder, "chromium")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec %s --use-fake-device-for-media-stream "$@"\n' % shutil.which("chromium"))
        os.chmod(wrapper, 0o755)
        return folder + os.pathsep + os.environ["PATH"]

    def browsers(self):
        out = run("pgrep", "-P", str(self.app.pid), "-x", "chromium", check=False)
        return [int(p) for p in out.split()]

    def page_windows(self):
        """The browser's windows of this program's pages, shown."""
        out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % self.app.pid, check=False)
        return [int(w) for w in out.split()]

    def page_window(self):
        """The browser's window of this program's game page, shown: bigger than the launcher's, where that one
        is shown too."""
        shown = sorted(self.page_windows(), key=lambda w: geometry(w)[2] * geometry(w)[3])
        return shown[-1] if shown else None

    def game_page_closed(self, browser):
        """Its page gone with the game window, the launcher's page shown again; the browser the same one."""
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        def launchers_only():
            shown = self.page_windows()
            return len(shown) == 1 and geometry(shown[0])[2] < 700
        wait_until(launchers_only, what="the game page closed with the game window")
        self.assertEqual(self.browsers(), browser, "the program's one browser, not another")

    def browser_notes(self):
        """The browser's own shown windows on the root beside our pages: its bubbles and dialogs."""
        pids = {str(p) for p in self.browsers()}
        found = []
        for line in run("xwininfo", "-root", "-children", check=False).splitlines():
            m = re.match(r"\s+(0x[0-9a-f]+)", line)
            if not m or "IsViewable" not in run("xwininfo", "-id", m.group(1), check=False):
                continue
            pid = re.search(r"= (\d+)", run("xprop", "-id", m.group(1), "_NET_WM_PID", check=False))
            if pid and pid.group(1) in pids:
                found.append(line.strip())
        return found

    def page_area(self):
        """Where the game page shows: the page window's place in the game window, as X has it (xdotool's
        geometry of a child window is off by its parent's offset)."""
        tree = run("xwininfo", "-tree", "-id", str(wait_until(self.page_window, what="page window")))
        info = run("xwininfo", "-id", re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1))
        return tuple(int(re.search(r"%s:\s+(-?\d+)" % name, info).group(1))
                     for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def page_origin(self):
        info = run("xwininfo", "-id", str(wait_until(self.page_window, what="page window")))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        return x, y

    def at(self, point):
        x, y = self.page_origin()
        return x + point[0], y + point[1]

    def open_game(self):
        wait_launcher_page(self.launcher)
        click(*launcher_start_point(self.launcher))
        wa = work_area()
        return wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, (wa[2], wa[3])),
                          what="game window", timeout=30)

    def game_painted(self):
        # The still game page's dark scene, not our window's own brown (128, 96, 64) behind the browser's.
        x, y = self.at((600, 500))
        return sum(picture(x, y, 1, 1)) < 200

    def offline_page_shown(self):
        """Our page's emblem, red, in the middle of the page area."""
        page = self.page_window()
        x, y, w, h = geometry(page)
        pixels = picture(x + w // 2 - 40, y + h * 43 // 100 - 40, 80, 80)
        return any(pixels[i] > 100 and pixels[i] > 2 * pixels[i + 1] for i in range(0, len(pixels), 3))
