"""The launcher window on the desktop: its shape, dragging, its buttons and the quit box."""
import os
import unittest

from zorvek_e2e import (wait_box, DesktopTestCase, click, find_windows, geometry, grab, key, move_pointer, run,
                        screenshot, settled, wait_until, wait_window)

BG = os.path.join(os.environ.get("ZORVEK_SOURCE_DIR", ""), "res", "images", "bg.png")


def bg_alpha(x, y):
    return int(run("convert", BG, "-format", "%%[fx:int(255*p{%d,%d}.a)]" % (x, y), "info:").strip())


def window_under(x, y):
    move_pointer(x, y)
    out = run("xdotool", "getmouselocation", "--shell")
    return int(dict(line.split("=", 1) for line in out.split())["WINDOW"])


class Launcher(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app()
        self.win = wait_window("TamberlyOrrinath", self.app.pid)
        wait_until(lambda: geometry(self.win)[2] == 1024, what="launcher size")
        x, y, w, h = geometry(self.win)
        settled(lambda: grab(x, y, w, h))

    def at(self, x, y):
        gx, gy, _, _ = geometry(self.win)
        return gx + x, gy + y

    def test_shape_and_drag(self):
        x, y, w, h = geometry(self.win)
        area = run("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")
        wa = [int(v) for v in area[:4]]
        # Centred on the work area.
        self.assertLessEqual(abs((x + w // 2) - (wa[0] + wa[2] // 2)), 1)
        self.assertLessEqual(abs((y + h // 2) - (wa[1] + wa[3] // 2)), 1)
        screenshot("launcher")

        # A fully transparent point lets the mouse through to the desktop; drawn points take it.
        self.assertEqual(bg_alpha(3, 3), 0)
        drawn = window_under(*self.at(650, 200))
        self.assertEqual(window_under(*self.at(400, 300)), drawn)
        self.assertNotEqual(window_under(*self.at(3, 3)), drawn)

        # Dragging a drawn point (the ornament between the link buttons) moves the window.
        self.assertGreater(bg_alpha(650, 200), 0)
        sx, sy = self.at(650, 200)
        move_pointer(sx, sy)
        run("xdotool", "mousedown", "1")
        for step in range(1, 11):
            move_pointer(sx - 8 * step, sy - 5 * step)

        # The system move starts with the first motion after the press, so that step may not count; on a busy
        # machine the window manager may take the pointer only after the last step. The button stays down, as
        # a player's does, and the pointer nudges a pixel at the end until the window has followed it.
        def moved():
            return abs(geometry(self.win)[0] - (x - 80)) <= 8 and abs(geometry(self.win)[1] - (y - 50)) <= 5

        nudge = [0]

        def follows():
            nudge[0] ^= 1
            move_pointer(sx - 80 + nudge[0], sy - 50)
            return moved()
        wait_until(follows, what="window following the pointer")
        run("xdotool", "mouseup", "1")
        try:
            wait_until(moved, what="window moved")
        except AssertionError:
            raise AssertionError("window at %s after the release, not near (%d, %d)"
                                 % (geometry(self.win)[:2], x - 80, y - 50))
        screenshot("launcher-moved")

    def test_hover_changes_the_picture(self):
        bx, by = self.at(437 + 60, 181 + 23)
        screenshot("launcher-before-hover")
        move_pointer(*self.at(650, 450))
        before = settled(lambda: grab(bx - 60, by - 23, 123, 47))
        move_pointer(bx, by)
        wait_until(lambda: grab(bx - 60, by - 23, 123, 47) != before, what="hover picture", timeout=5)
        screenshot("launcher-hover-pay")

    def test_link_buttons_open_the_default_browser(self):
        base = os.environ.get("ZORVEK_DEMO_BASE_PORT")
        for (x, y), suffix in (((376, 204), "/"), ((498, 204), "/?chargegame=222"), ((922, 204), "/"),
                               ((798, 204), "/kefu/")):
            before = len(self.opened())
            click(*self.at(x, y))
            wait_until(lambda: len(self.opened()) > before, what="browser opened", timeout=10)
            self.assertTrue(self.opened()[-1].endswith(suffix), self.opened()[-1])
        if base:
            b = int(base)
            self.assertEqual(self.opened(), ["http://127.0.0.1:%d/" % b, "http://127.0.0.1:%d/?chargegame=222" % (b + 1),
                                        "http://127.0.0.1:%d/" % (b + 3), "http://127.0.0.1:%d/kefu/" % (b + 2)])

    def test_minimise_and_quit_box(self):
        click(*self.at(977 + 7, 183 + 12))  # the part of ButtonMin not under ButtonClose
        wait_until(lambda: not find_windows("TamberlyOrrinath", self.app.pid), what="minimised", timeout=5)
        run("wmctrl", "-i", "-a", hex(self.win))
        wait_window("TamberlyOrrinath", self.app.pid)
        x, y, w, h = geometry(self.win)
        settled(lambda: grab(x, y, w, h))

        click(*self.at(995 + 14, 165 + 10))
        wait_box("登录器", self.app.pid)
        screenshot("launcher-quit-box")
        key("Escape")
        wait_until(lambda: not find_windows("登录器", self.app.pid), what="box gone")
        self.assertIsNone(self.app.proc.poll())
        click(*self.at(995 + 14, 165 + 10))
        wait_box("登录器", self.app.pid)
        key("Return")
        self.assertEqual(self.app.wait_exit(20), 0)


if __name__ == "__main__":
    unittest.main()
