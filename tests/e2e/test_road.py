"""The whole road, driven with real input: launcher, launcher page, game window, back to the launcher."""
import os
import time
import unittest

from zorvek_e2e import (wait_box, DesktopTestCase, click, find_windows, geometry, is_viewable, key, run, screenshot,
                        wait_until, wait_window, work_area)

PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
PAGE = (312, 229)  # where the page's (0, 0) lies in the launcher: panel at 315,231, browser at -3,-2 in it

# Centres of the launcher page's controls, in page coordinates (demo/pages/launcher.html).
START, BLANK, POPUP, START_POPUP, BUMP, COUNT = (534, 396), (76, 348), (206, 348), (336, 348), (76, 404), (214, 404)


def portal_lines():
    with open(PORTAL_LOG) as f:
        return [line.split(" ", 2)[2].strip() for line in f if line.startswith(str(BASE) + " ")]


def opened():
    with open(os.environ["ZORVEK_OPENED_LOG"]) as f:
        return f.read().split()


def crop(x, y, w, h):
    return run("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "txt:-")


class Road(DesktopTestCase):
    def setUp(self):
        self.portal_start = len(portal_lines())
        self.app = self.start_app()
        self.launcher = wait_until(lambda: self.window_of_size(1024, 793), what="launcher")
        time.sleep(0.3)

    def window_of_size(self, w, h):
        for win in find_windows("TamberlyOrrinath", self.app.pid):
            if geometry(win)[2:] == (w, h):
                return win
        return None

    def game_window(self):
        wa = work_area()
        return self.window_of_size(wa[2], wa[3])

    def new_requests(self):
        return portal_lines()[self.portal_start:]

    def page_point(self, point):
        x, y, _, _ = geometry(self.launcher)
        return x + PAGE[0] + point[0], y + PAGE[1] + point[1]

    def wait_page_loaded(self):
        wait_until(lambda: "/ztweb/launcher/" in self.new_requests(), what="launcher page requested")
        # The page paints its gold start button where the background is black.
        sx, sy = self.page_point(START)
        wait_until(lambda: sum(run_pixel(sx, sy)) > 200, what="launcher page shown", timeout=30)
        time.sleep(0.5)

    def close_game_window(self, game):
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - 30 + 14, gy + 12)  # ButtonClose, the last of the title bar's right piece
        wait_box("登录器", self.app.pid)
        screenshot("road-close-box")
        key("Return")
        wait_until(lambda: not self.game_window(), what="game window closed")

    def test_start_play_and_come_back(self):
        screenshot("road-1-launcher-first-picture")
        self.wait_page_loaded()
        screenshot("road-2-launcher-page")

        for _ in range(2):
            click(*self.page_point(BUMP))
            time.sleep(0.2)
        cx, cy = self.page_point(COUNT)
        counter = crop(cx - 60, cy - 12, 120, 24)
        page_loads = self.new_requests().count("/ztweb/launcher/")

        # A right click on the page changes nothing on screen: no menu, nothing reaches the page.
        lx, ly, _, _ = geometry(self.launcher)
        run("xdotool", "mousemove", "--sync", *map(str, self.page_point((400, 200))))
        time.sleep(0.5)
        before = crop(lx, ly, 1024, 793)
        run("xdotool", "click", "3")
        time.sleep(0.7)
        self.assertEqual(crop(lx, ly, 1024, 793), before)

        click(*self.page_point(START))
        game = wait_until(self.game_window, what="game window maximised on the work area", timeout=30)
        wait_until(lambda: "/ztweb/start.php?server=1" in self.new_requests(), what="game page requested")
        self.assertEqual(geometry(game)[:2], work_area()[:2])
        wait_until(lambda: not is_viewable(self.launcher), what="launcher hidden")
        time.sleep(1.5)
        screenshot("road-3-game-window")

        self.close_game_window(game)
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        time.sleep(0.7)
        screenshot("road-4-launcher-back")
        # The page kept its state: not reloaded, the counter as it was.
        self.assertEqual(self.new_requests().count("/ztweb/launcher/"), page_loads)
        self.assertEqual(crop(cx - 60, cy - 12, 120, 24), counter)

    def test_new_windows(self):
        self.wait_page_loaded()
        click(*self.page_point(BUMP))
        cx, cy = self.page_point(COUNT)
        time.sleep(0.3)
        counter = crop(cx - 60, cy - 12, 120, 24)

        click(*self.page_point(BLANK))
        click(*self.page_point(POPUP))
        wait_until(lambda: len(opened()) >= 2, what="default browser opened twice")
        self.assertEqual(opened(), ["http://127.0.0.1:%d/news/?from=launcher" % (BASE + 2),
                                    "http://127.0.0.1:%d/?from=popup" % (BASE + 3)])
        time.sleep(0.5)
        self.assertEqual(len(find_windows("TamberlyOrrinath", self.app.pid)), 1)  # no window of ours
        # The page stayed where it was: not navigated, not reloaded, its state kept.
        self.assertEqual(self.new_requests().count("/ztweb/launcher/"), 1)
        self.assertEqual(crop(cx - 60, cy - 12, 120, 24), counter)

        # A new-window request for the game-start address opens the game window.
        click(*self.page_point(START_POPUP))
        game = wait_until(self.game_window, what="game window", timeout=30)
        wait_until(lambda: "/ztweb/start.php?server=2" in self.new_requests(), what="game page requested")
        self.assertEqual(len(opened()), 2)
        self.close_game_window(game)
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")


def run_pixel(x, y):
    from zorvek_e2e import root_pixel
    return root_pixel(x, y)


if __name__ == "__main__":
    unittest.main()
