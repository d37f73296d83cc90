"""The game window of the real program: hidden and shown with the tray icon, closed back to the launcher."""
import os
import time
import unittest

from zorvek_e2e import (DesktopTestCase, click, close_window, find_windows, geometry, is_viewable, key, run,
                        launcher_start_point, screenshot, small_windows, stays, wait_launcher_page, wait_box, wait_until, window_of_size, work_area)

PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
HIDE = (459, 12)  # ButtonHide's centre in the title bar's right piece, which is 550 wide


def portal_lines():
    with open(PORTAL_LOG) as f:
        return [line.split(" ", 2)[2].strip() for line in f if line.startswith(str(BASE) + " ")]


class GameWindow(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.portal_start = len(portal_lines())
        self.app = self.start_app()
        self.launcher = wait_until(lambda: self.window_of_size(1024, 793), what="launcher")

    def window_of_size(self, w, h):
        return window_of_size("TamberlyOrrinath", self.app.pid, (w, h))

    def tray_icon(self):
        small = small_windows(self.app.pid)
        return small[0] if small else None

    def click_tray(self):
        x, y, w, h = geometry(wait_until(self.tray_icon, what="tray icon"))
        # Further from the last click than the double-click time: each is a click of its own.
        time.sleep(0.5)
        click(x + w // 2, y + h // 2)

    def open_game(self):
        wait_until(lambda: "/ztweb/launcher/" in portal_lines()[self.portal_start:], what="launcher page requested")
        wait_launcher_page(self.launcher)
        click(*launcher_start_point(self.launcher))
        wa = work_area()
        return wait_until(lambda: self.window_of_size(wa[2], wa[3]), what="game window on the work area", timeout=30)

    def test_hide_tray_and_close(self):
        game = self.open_game()
        self.assertEqual(geometry(game)[:2], work_area()[:2])
        wait_until(lambda: not is_viewable(self.launcher), what="launcher hidden")
        screenshot("game-1-open")

        # Hide: only the game window goes; the launcher stays hidden, the tray icon stays.
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - 550 + HIDE[0], gy + HIDE[1])
        wait_until(lambda: not is_viewable(game), what="game window hidden")
        self.assertFalse(is_viewable(self.launcher))
        self.assertIsNotNone(self.tray_icon())
        screenshot("game-2-hidden")

        # The tray icon shows it again, and hides it.
        self.click_tray()
        wait_until(lambda: is_viewable(game), what="game window back from the tray")
        self.click_tray()
        wait_until(lambda: not is_viewable(game), what="game window hidden from the tray")
        self.click_tray()
        wait_until(lambda: is_viewable(game), what="game window back again")
        run("xdotool", "windowactivate", "--sync", str(game), check=False)

        # The window manager's close, answered Cancel: nothing changes.
        close_window(game)
        wait_box("登录器", self.app.pid)
        screenshot("game-3-quit-box")
        key("Escape")
        wait_until(lambda: not find_windows("登录器", self.app.pid), what="quit box gone")
        self.assertTrue(stays(lambda: is_viewable(game) and not is_viewable(self.launcher), 0.7))

        # Alt+F4, answered OK: the launcher comes back and the game window is gone.
        run("xdotool", "windowactivate", "--sync", str(game), check=False)
        key("alt+F4")
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        wa = work_area()
        wait_until(lambda: not self.window_of_size(wa[2], wa[3]), what="game window gone")
        screenshot("game-4-launcher-back")

        # With no game window, the tray icon does nothing.
        self.click_tray()
        self.assertTrue(stays(lambda: self.window_of_size(wa[2], wa[3]) is None and is_viewable(self.launcher), 0.5))
        self.assertIsNone(self.app.proc.poll())


if __name__ == "__main__":
    unittest.main()
