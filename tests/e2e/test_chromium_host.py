"""The game window with its page on the system's Chromium (ZORVEK_ENGINE=chromium): the browser's window
inside the game window, painted, taking keys and clicks, handing new windows over, drawing nothing while
the game window is hidden or minimised, showing our offline page while the portal is gone, and ended with
the game window, which goes at once."""
import os
import re
import signal
import subprocess
import time
import unittest

from zorvek_e2e import (DesktopTestCase, click, find_windows, geometry, grab, is_viewable, key, launcher_start_point,
                        move_pointer, run, screenshot, small_windows, wait_box, wait_launcher_page, wait_until,
                        window_of_size, work_area)

SOURCE = os.environ.get("ZORVEK_SOURCE_DIR", "")
PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
# demo/pages/game.html, in page coordinates
CHAT = (197, 119)
KEYS = (32, 144, 328, 92)  # the box that logs every keydown
WOPEN = (283, 271)  # window.open() of the forum
REFRESH = (512, 34)  # 刷新 in the title bar, from the window's right end
RESTORE = (41, 12)  # the maximise/restore button, from the right end
LAUNCHER_CLOSE = (1009, 175)  # the launcher's close button
HIDE = (459, 12)  # the Hide button, on the title bar's right piece, 550 wide


def portal(command, *options):
    """The test's portal stopped, or started again (with a new log), by default with the still game page."""
    state = os.path.dirname(PORTAL_LOG)
    args = ["bash", os.path.join(SOURCE, "tests/env/portal.sh"), command, state]
    subprocess.run(args + ([str(BASE), *(options or ["--still"])] if command == "start" else []), check=True,
                   timeout=30)


def frame_reports():
    """(frames drawn, document.visibilityState) of each of the frame page's reports, one a second."""
    found = []
    with open(PORTAL_LOG) as f:
        for line in f:
            if " /ztweb/beacon?" in line and "page=canvas" in line:
                query = dict(p.split("=", 1) for p in line.split("?", 1)[1].strip().split("&") if "=" in p)
                found.append((int(query["n"]), query["vis"]))
    return found


def page_requests():
    with open(PORTAL_LOG) as f:
        return sum(1 for line in f if line.startswith(str(BASE) + " GET /ztweb/start.php"))


def picture(x, y, w, h):
    """The screen's pixels in that rectangle, 3 bytes (r, g, b) each."""
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=20).stdout


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] != "Z"
    except FileNotFoundError:
        return False


class ChromiumHost(DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.app = self.start_app({"ZORVEK_ENGINE": "chromium"})
        self.addCleanup(lambda: screenshot("chromium-end-" + self._testMethodName))
        self.launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, (1024, 793)),
                                   what="launcher")

    def browsers(self):
        out = run("pgrep", "-P", str(self.app.pid), "-x", "chromium", check=False)
        return [int(p) for p in out.split()]

    def page_window(self):
        """The browser's window of this program's game page, shown."""
        out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % self.app.pid, check=False)
        return int(out.split()[0]) if out.split() else None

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

    def test_page_inside_game_window(self):
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted inside the game window", timeout=30)
        gx, gy, gw, gh = geometry(game)
        px, py, pw, ph = geometry(self.page_window())
        self.assertTrue(gx < px + pw // 2 < gx + gw and gy < py + ph // 2 < gy + gh, "browser window inside the game window")
        screenshot("chromium-1-game")

        # Keys typed with the pointer away from the page reach it: the keyboard follows the game window.
        click(*self.at(CHAT))
        kx, ky = self.at(KEYS[:2])
        before = grab(kx, ky, KEYS[2], KEYS[3])
        move_pointer(gx + 300, gy + 20)
        key("z", "q", "Tab")
        wait_until(lambda: grab(kx, ky, KEYS[2], KEYS[3]) != before, what="keys logged by the page")
        screenshot("chromium-2-keys")

        # A click on the page's window.open(): no window of the browser's, the address goes to the desktop's.
        click(*self.at(WOPEN))
        wait_until(lambda: any("from=game" in a for a in self.opened()), what="forum handed to the browser")
        out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % self.app.pid, check=False)
        self.assertEqual(len(out.split()), 1, "no second window of the browser's")

        # The browser's window follows the game window's size.
        click(gx + gw - RESTORE[0], gy + RESTORE[1])
        wait_until(lambda: geometry(game)[2] < gw, what="game window restored")
        page = self.page_window()
        tree = run("xwininfo", "-tree", "-id", str(page))
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        wait_until(lambda: geometry(page)[2:] == geometry(parent)[2:], what="page as big as its place")
        self.assertLess(geometry(page)[2], gw)
        screenshot("chromium-3-restored")

    def test_draws_nothing_while_hidden(self):
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted", timeout=30)
        # The game page from now on counts its frames (requestAnimationFrame) and reports the count from a timer.
        portal("start", "--start-page", "frames-canvas")
        self.addCleanup(portal, "start")
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - REFRESH[0], gy + REFRESH[1])
        wait_until(lambda: len(frame_reports()) >= 2, what="frames reported", timeout=60)

        def hide_button():
            gx, gy, gw, _ = geometry(game)
            click(gx + gw - 550 + HIDE[0], gy + HIDE[1])

        def tray_icon():
            icon = wait_until(lambda: small_windows(self.app.pid), what="tray icon")[0]
            x, y, w, h = geometry(icon)
            time.sleep(0.5)  # further from the last click than the double-click time
            click(x + w // 2, y + h // 2)

        ways = (("minimised", lambda: run("xdotool", "windowminimize", "--sync", str(game)),
                 lambda: run("wmctrl", "-i", "-a", hex(game))),
                ("hidden by Hide", hide_button, tray_icon))
        for name, hide, show in ways:
            with self.subTest(name):
                hide()
                wait_until(lambda: not is_viewable(game), what=name)
                # Told, the page draws no frame more; its timer goes on reporting.
                wait_until(lambda: [v for _, v in frame_reports()[-2:]] == ["hidden"] * 2, what="page hidden")
                reports, drawn = len(frame_reports()), frame_reports()[-1][0]
                wait_until(lambda: len(frame_reports()) >= reports + 3, what="reports while hidden")
                self.assertEqual(frame_reports()[-1][0], drawn, "frames drawn while " + name)
                show()
                wait_until(lambda: is_viewable(game), what="game window back")
                wait_until(lambda: frame_reports()[-1][1] == "visible" and frame_reports()[-1][0] > drawn + 30,
                           what="drawing again")
        screenshot("chromium-5-shown-again")

    def test_offline_page_and_close(self):
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted", timeout=30)
        browser = self.browsers()
        self.assertEqual(len(browser), 1)

        # The portal goes; Refresh shows our page instead of the engine's, which tries again by itself.
        portal("stop")
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - REFRESH[0], gy + REFRESH[1])
        wait_until(self.offline_page_shown, what="our offline page")
        screenshot("chromium-4-offline")
        portal("start")  # with a new log
        # Tried again by itself: after 2 s, then 4 s, ...
        wait_until(lambda: page_requests() > 0, what="game page loaded again", timeout=30)
        wait_until(self.game_painted, what="game page painted again", timeout=30)

        # Closed, the game window goes at once and ends its browser without waiting for it: with the browser
        # slow to end (stopped here), the launcher is back and answers (its quit box) while the browser is there.
        os.kill(browser[0], signal.SIGSTOP)
        self.addCleanup(lambda: alive(browser[0]) and os.kill(browser[0], signal.SIGCONT))
        run("xdotool", "windowactivate", "--sync", str(game), check=False)
        key("alt+F4")
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: is_viewable(self.launcher) and not find_windows("登录器", self.app.pid),
                   what="launcher back")
        lx, ly, _, _ = geometry(self.launcher)
        click(lx + LAUNCHER_CLOSE[0], ly + LAUNCHER_CLOSE[1])
        wait_box("登录器", self.app.pid)
        self.assertTrue(alive(browser[0]), "the browser still ending")
        key("Escape")
        # Let go, it ends on the request it had (or is made to).
        os.kill(browser[0], signal.SIGCONT)
        wait_until(lambda: not alive(browser[0]), what="browser ended with the game window")


if __name__ == "__main__":
    unittest.main()
