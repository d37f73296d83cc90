"""The whole road, driven with real input: launcher, launcher page, game window, back to the launcher."""
import os
import unittest

from top_level_watch import TopLevelWatch
from zorvek_e2e import (wait_box, DesktopTestCase, click, find_windows, geometry, grab, is_viewable, key, move_pointer,
                        run, screenshot, settled, stays, wait_launcher_page, wait_until, window_of_size, work_area)

PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
PAGE = (312, 229)  # where the page's (0, 0) lies in the launcher: panel at 315,231, browser at -3,-2 in it

# Centres of the launcher page's controls, in page coordinates (demo/pages/launcher.html).
START, BLANK, POPUP, START_POPUP, BUMP, COUNT = (534, 396), (76, 348), (206, 348), (336, 348), (76, 404), (214, 404)


def portal_lines():
    with open(PORTAL_LOG) as f:
        return [line.split(" ", 2)[2].strip() for line in f if line.startswith(str(BASE) + " ")]


def crop(x, y, w, h):
    return grab(x, y, w, h)


class Road(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.portal_start = len(portal_lines())
        watch = TopLevelWatch()
        self.addCleanup(lambda: (watch.stop(), self.assertEqual(watch.browsers_on_desktop(self.app), [],
                                                                 "the browser's windows on the desktop")))
        self.app = self.start_app()
        self.launcher = wait_until(lambda: self.window_of_size(1024, 793), what="launcher")

    def window_of_size(self, w, h):
        return window_of_size("TamberlyOrrinath", self.app.pid, (w, h))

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
        wait_launcher_page(self.launcher)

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

        cx, cy = self.page_point(COUNT)
        counter = crop(cx - 60, cy - 12, 120, 24)
        for _ in range(2):
            click(*self.page_point(BUMP))
            counter = settled(lambda: crop(cx - 60, cy - 12, 120, 24), changed_from=counter)
        page_loads = self.new_requests().count("/ztweb/launcher/")

        # A right click on the page changes nothing on screen: no menu, nothing reaches the page.
        lx, ly, _, _ = geometry(self.launcher)
        move_pointer(*self.page_point((400, 200)))
        before = settled(lambda: crop(lx, ly, 1024, 793))
        run("xdotool", "click", "3")
        self.assertTrue(stays(lambda: crop(lx, ly, 1024, 793) == before, 1.0), "the right click changed the picture")

        click(*self.page_point(START))
        game = wait_until(self.game_window, what="game window maximised on the work area", timeout=30)
        wait_until(lambda: "/ztweb/start.php?server=1" in self.new_requests(), what="game page requested")
        self.assertEqual(geometry(game)[:2], work_area()[:2])
        wait_until(lambda: not is_viewable(self.launcher), what="launcher hidden")
        screenshot("road-3-game-window")

        self.close_game_window(game)
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        settled(lambda: crop(lx, ly, 1024, 793))
        screenshot("road-4-launcher-back")
        # The page kept its state: not reloaded, the counter as it was.
        self.assertEqual(self.new_requests().count("/ztweb/launcher/"), page_loads)
        self.assertEqual(crop(cx - 60, cy - 12, 120, 24), counter)

    def test_new_windows(self):
        self.wait_page_loaded()
        cx, cy = self.page_point(COUNT)
        counter = crop(cx - 60, cy - 12, 120, 24)
        click(*self.page_point(BUMP))
        counter = settled(lambda: crop(cx - 60, cy - 12, 120, 24), changed_from=counter)

        # Each opens asynchronously: the second click only once the first has landed, for a sure order.
        click(*self.page_point(BLANK))
        wait_until(lambda: len(self.opened()) >= 1, what="default browser opened")
        click(*self.page_point(POPUP))
        wait_until(lambda: len(self.opened()) >= 2, what="default browser opened twice")
        self.assertEqual(self.opened(), ["http://127.0.0.1:%d/news/?from=launcher" % (BASE + 2),
                                         "http://127.0.0.1:%d/?from=popup" % (BASE + 3)])
        # No window of ours.
        self.assertTrue(stays(lambda: len(find_windows("TamberlyOrrinath", self.app.pid)) == 1, 0.5))
        # The page stayed where it was: not navigated, not reloaded, its state kept.
        self.assertEqual(self.new_requests().count("/ztweb/launcher/"), 1)
        self.assertEqual(crop(cx - 60, cy - 12, 120, 24), counter)

        # A new-window request for the game-start address opens the game window.
        click(*self.page_point(START_POPUP))
        game = wait_until(self.game_window, what="game window", timeout=30)
        wait_until(lambda: "/ztweb/start.php?server=2" in self.new_requests(), what="game page requested")
        self.assertEqual(len(self.opened()), 2)
        self.close_game_window(game)
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")


if __name__ == "__main__":
    unittest.main()
