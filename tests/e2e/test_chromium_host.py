"""The game window with its page on the system's Chromium: the browser's window
inside the game window, painted, taking keys and clicks, handing new windows over, drawing nothing while
the game window is hidden or minimised, showing our offline page while the portal is gone, and ended with
the game window, which goes at once; the page's dialogs ours, the window's keys the window's, the zoom, full
screen and window.close() the window's."""
import glob
import math
import os
import re
import signal
import time
import unittest

from zorvek_e2e import (active_window, browser_windows_on_desktop, click, find_windows, geometry, grab, is_viewable,
                        key, move_pointer, run, run_input, screenshot, small_windows, stays, wait_box, wait_until,
                        work_area)

from chromium_window import ChromiumWindow
from chromium_e2e import (CHAT, KEYS, WOPEN, REFRESH, RESTORE, LAUNCHER_CLOSE,
                          HIDE, HOST_BUTTONS, HOST_BLUE, FRAME_BUTTONS, FRAME_PLACE, FRAME_GREEN, GAME_TITLE,
                          portal, frame_reports, reports, page_requests, picture, sizes, wait_report, colour,
                          alive)


class ChromiumHost(ChromiumWindow):
    def test_page_inside_game_window(self):
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted inside the game window", timeout=30)
        gx, gy, gw, gh = geometry(game)
        px, py, pw, ph = geometry(self.page_window())
        self.assertTrue(gx < px + pw // 2 < gx + gw and gy < py + ph // 2 < gy + gh, "browser window inside the game window")
        screenshot("chromium-1-game")

        # The browser's own lines go to its log in its profile, never to the player's terminal.
        browser_line = re.compile(r"^(\[\d+:\d+:\d{4}/\d{6}\.\d+:|/usr/bin/chromium:)", re.M)
        self.assertIsNone(browser_line.search(self.app.output()), "the browser's output among the program's")
        logs = glob.glob(os.path.join(os.environ["XDG_DATA_HOME"], "Zorvek", "chromium-*", "zorvek-browser.log"))
        self.assertEqual(len(logs), 1, "one browser log, in the build's own profile")
        with open(logs[0]) as f:
            self.assertRegex(f.read(), browser_line)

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
        self.assertEqual(browser_windows_on_desktop(), [], "no window of the browser's on the desktop")

        # The browser's window follows the game window's size.
        click(gx + gw - RESTORE[0], gy + RESTORE[1])
        wait_until(lambda: geometry(game)[2] < gw, what="game window restored")
        page = self.page_window()
        tree = run("xwininfo", "-tree", "-id", str(page))
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        wait_until(lambda: geometry(page)[2:] == geometry(parent)[2:], what="page as big as its place")
        self.assertLess(geometry(page)[2], gw)
        screenshot("chromium-3-restored")

    def test_start_to_quit_as_a_player(self):
        """Every way the browser's windows could come onto the desktop, along a player's evening; the watch
        of setUp says whether one ever did."""
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted", timeout=30)
        # Minimised and restored from its taskbar button, which tint2 says where it is.
        task = wait_until(lambda: [int(v) for v in re.findall(r"\d+", run(
            "xprop", "-id", str(game), "_NET_WM_ICON_GEOMETRY", check=False).split("=")[-1])], what="taskbar button")
        for state in ("Iconic", "Normal"):
            time.sleep(0.5)  # further from the last click than the double-click time
            click(task[0] + task[2] // 2, task[1] + task[3] // 2)
            wait_until(lambda: "state: " + state in run("xprop", "-id", str(game), "WM_STATE"), what=state)
        wait_until(lambda: active_window() == game, what="game window active again")
        wait_until(self.game_painted, what="game page painted again")
        key("F11")
        wait_until(lambda: geometry(game) == (0, 0, 1280, 1024), what="game window full screen by F11")
        key("F11")
        wait_until(lambda: geometry(game) == work_area(), what="game window back by F11")
        # Closed, and a new start; then quit.
        for last in (False, True):
            gx, gy, gw, _ = geometry(game)
            click(gx + gw - 16, gy + 12)  # the close button
            wait_box("登录器", self.app.pid)
            key("Return")
            wait_until(lambda: is_viewable(self.launcher) and not find_windows("登录器", self.app.pid),
                       what="launcher back")
            if not last:
                game = self.open_game()
                wait_until(self.game_painted, what="the new game page painted", timeout=30)
        lx, ly, _, _ = geometry(self.launcher)
        click(lx + LAUNCHER_CLOSE[0], ly + LAUNCHER_CLOSE[1])
        wait_box("登录器", self.app.pid)
        key("Return")
        self.assertEqual(self.app.wait_exit(20), 0)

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

        # Closed, the game window goes at once and closes its page without waiting for the browser: with the
        # browser stopped here, the launcher is back and answers (its quit box).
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
        key("Escape")
        # Let go, it closes the page it was asked to, and goes on with the launcher's.
        os.kill(browser[0], signal.SIGCONT)
        self.game_page_closed(browser)


class ChromiumHostPage(ChromiumWindow):
    """The game window on demo/pages/host.html (the portal sends the game address there)."""

    def setUp(self):
        portal("start", "--game-page", "/test/host")
        self.addCleanup(portal, "start")
        super().setUp()

    def open_host_page(self):
        game = self.open_game()
        wait_until(lambda: reports("size"), what="host page loaded", timeout=30)
        wait_until(lambda: colour(*self.at((600, 300))) == HOST_BLUE, what="host page painted")
        return game

    def press(self, name):
        click(*self.at(HOST_BUTTONS[name]))

    def answer_dialog(self, game, press, name, keys, answer, shot=None, title=GAME_TITLE):
        """press() opens a dialog of the page's: ours over the game window, not the browser's, whose answer
        `keys` give the page as `answer` (its report under `name`); `title` its caption."""
        px, py, pw, _ = geometry(self.page_window())
        # The browser's own dialog would sit at the top of the page, in the middle.
        strip = (px + pw // 2 - 250, py + 8, 500, 160)
        blue = bytes(HOST_BLUE) * (strip[2] * strip[3])
        before = len(reports(name))
        press()
        box = wait_until(lambda: [w for w in find_windows(title, self.app.pid) if w != game],
                         what="our dialog")[0]
        wait_until(lambda: active_window() == box, what="our dialog active")
        bx, by, bw, bh = geometry(box)
        gx, gy, gw, gh = geometry(game)
        self.assertTrue(gx <= bx and bx + bw <= gx + gw and gy <= by and by + bh <= gy + gh, "over the game")
        self.assertTrue(stays(lambda: picture(*strip) == blue, 1.0), "no dialog of the browser's")
        if shot:
            screenshot(shot)
        key(*keys)
        wait_until(lambda: len(reports(name)) > before, what="the page's answer")
        self.assertEqual(reports(name)[-1], answer)
        wait_until(lambda: not [w for w in find_windows(title, self.app.pid) if w != game],
                   what="dialog gone")

    def test_page_dialogs(self):
        game = self.open_host_page()
        cases = [("alert", ["Return"], "undefined"), ("confirm", ["Escape"], "false"), ("confirm", ["Return"], "true"),
                 ("prompt", ["ctrl+a", "z", "v", "Return"], "zv"), ("prompt", ["Escape"], "null")]
        for number, (button, keys, answer) in enumerate(cases):
            with self.subTest(button=button, answer=answer):
                self.answer_dialog(game, lambda: self.press(button), button, keys, answer,
                                   "chromium-5-dialog" if number == 0 else None)

        # What a game never needs is refused at once, with no question of the browser's.
        self.press("ask")
        wait_until(lambda: len(reports("permission")) >= 3,
                   what=lambda: "the page's three answers, not only %s" % reports("permission"))
        # Notifications are the game site's by us (the tray's messages), never the browser's question.
        self.assertIn("notifications granted", reports("permission"))
        self.assertIn("geolocation 1", reports("permission"))  # PERMISSION_DENIED
        # The browser has a camera: NotAllowedError is our refusal, where a missing one says NotFoundError.
        self.assertIn("camera NotAllowedError", reports("permission"))

        # A page that asks before it is left: ours asks, the browser's own is answered before it is drawn,
        # and our answer is the page's.
        self.press("leave")
        for answer in ("Escape", "Return"):
            loads = len(reports("size"))
            key("F5")
            box = wait_until(lambda: [w for w in find_windows(GAME_TITLE, self.app.pid) if w != game],
                             what="our question before leaving")[0]
            wait_until(lambda: active_window() == box, what="our question active")
            # The page's own window and nothing else of the browser's.
            self.assertEqual(len(self.browser_windows()), 1, "the browser's own question is gone")
            if answer == "Escape":
                screenshot("chromium-5-leave")
            key(answer)
            wait_until(lambda: not [w for w in find_windows(GAME_TITLE, self.app.pid) if w != game],
                       what="question gone")
            if answer == "Escape":
                self.assertTrue(stays(lambda: len(reports("size")) == loads, 1.5), "the page stays")
            else:
                wait_until(lambda: len(reports("size")) > loads, what="the page loaded again")

    def test_cross_site_frame(self):
        """A frame of another site, in a process of the browser's own, is handled as the page: its dialogs are
        ours, the browser's accelerators pressed in it do nothing, the window's keys are the window's."""
        game = self.open_host_page()
        wait_until(lambda: reports("frame-loaded"), what="cross-site frame loaded")
        wait_until(lambda: colour(*self.at(FRAME_PLACE)) == FRAME_GREEN, what="frame painted")
        self.assertEqual(reports("frame-loaded")[-1].split(":")[1], "//localhost")
        for button, keys, answer in (("alert", ["Return"], "undefined"), ("confirm", ["Escape"], "false")):
            with self.subTest(button=button):
                # Named by the frame's site, not the game's.
                self.answer_dialog(game, lambda: click(*self.at(FRAME_BUTTONS[button])), "frame-" + button, keys,
                                   answer, "chromium-10-frame-dialog" if button == "alert" else None,
                                   "localhost:%s 显示" % os.environ["ZORVEK_DEMO_BASE_PORT"])

        click(*self.at(FRAME_PLACE))
        loads, opened = len(reports("size")), self.opened()
        for keys in ("ctrl+n", "ctrl+t", "ctrl+shift+i", "ctrl+p", "ctrl+u"):
            key(keys)
        key("a")
        wait_until(lambda: "a" in reports("frame-key"), what="a key the frame has")
        self.assertTrue(stays(lambda: len(self.browser_windows()) == 1 and self.opened() == opened
                              and colour(*self.at(FRAME_PLACE)) == FRAME_GREEN, 2.0), "nothing opened")
        screenshot("chromium-10-frame-keys")
        key("F5")
        wait_until(lambda: len(reports("size")) > loads, what="game page loaded again by F5 in the frame")
        self.assertNotIn("F5", reports("frame-key"))

    def browser_windows(self):
        out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % self.app.pid, check=False)
        return out.split()

    def test_window_keys(self):
        game = self.open_host_page()
        click(*self.at((600, 300)))
        shots = os.path.join(os.environ["HOME"], "**", GAME_TITLE, "*.png")
        loads = len(reports("size"))
        # The browser's developer tools, windows, tabs, printing, source, saving: none of them.
        for keys in ("F12", "ctrl+shift+i", "ctrl+shift+j", "ctrl+shift+c", "ctrl+n", "ctrl+t", "ctrl+p", "ctrl+u",
                     "ctrl+s", "ctrl+h", "ctrl+j", "alt+Left", "shift+Escape"):
            key(keys)
        key("a")
        wait_until(lambda: "a" in reports("key"), what="a key the page has")
        self.assertTrue(stays(lambda: len(self.browser_windows()) == 1
                              and colour(*self.at((600, 300))) == HOST_BLUE, 2.0), "nothing over the game")
        screenshot("chromium-6-keys")
        saved = wait_until(lambda: glob.glob(shots, recursive=True), what="F12's screenshot saved")[0]
        # Of the page as the player sees it.
        wait_until(lambda: os.path.getsize(saved) > 0 and run("convert", saved, "-depth", "8", "-format",
                                                              "%[pixel:p{600,300}]", "info:") == "srgb(0,64,160)",
                   what="the page in the screenshot")
        key("F5")
        wait_until(lambda: len(reports("size")) > loads, what="page loaded again by F5")
        wait_until(lambda: colour(*self.at((600, 300))) == HOST_BLUE, what="page painted again")
        click(*self.at((600, 300)))
        key("F11")
        wait_until(lambda: geometry(game) == (0, 0, 1280, 1024), what="game window full screen by F11")
        key("F11")
        wait_until(lambda: geometry(game) == work_area(), what="game window back by F11")
        self.assertFalse({"F5", "F11", "F12"} & set(reports("key")), "the window's keys are not the page's")

    def test_zoom(self):
        game = self.open_host_page()
        click(*self.at((600, 300)))
        px, py, pw, ph = geometry(self.page_window())

        def zoomed(percent):
            z = percent / 100
            return "%dx%dx%s" % (math.ceil(pw / z - 1e-9), math.ceil(ph / z - 1e-9), ("%g" % z))

        def wheel(*buttons):
            # Real wheel notches with Ctrl held, over the page: 4 up, 5 down.
            run_input("xdotool", "keydown", "ctrl", *[a for b in buttons for a in ("click", str(b))], "keyup", "ctrl")

        # Two notches up are 120 %: the browser's own zoom would be at 125.
        for keys, percent in (("ctrl+plus", 110), ("ctrl+plus ctrl+plus ctrl+plus ctrl+plus", 150),
                              ("ctrl+minus", 140), ("ctrl+0", 100), ((4, 4), 120), ((5, 5), 100), ("ctrl+minus", 90)):
            with self.subTest(keys=keys):
                if isinstance(keys, tuple):
                    wheel(*keys)
                else:
                    key(*keys.split())
                wait_report("size", zoomed(percent), "innerWidth x innerHeight x devicePixelRatio at %d %%" % percent)
                # The page fills its window: its red corner at the window's bottom right corner.
                wait_until(lambda: colour(px + pw - 8, py + ph - 8) == (255, 0, 0), what="page fills the view")
                self.assertEqual(colour(px + pw - 40, py + ph - 8), HOST_BLUE)
        key("ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus")
        wait_report("size", zoomed(150), "150 %")
        screenshot("chromium-7-zoom")
        # The view's new size is followed.
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - RESTORE[0], gy + RESTORE[1])
        wait_until(lambda: geometry(game)[2] < gw, what="game window restored")
        page = self.page_window()
        wait_until(lambda: geometry(page)[2] < pw, what="page restored")
        px, py, pw, ph = geometry(page)
        wait_report("size", zoomed(150), "zoomed viewport of the new size")
        wait_until(lambda: colour(px + pw - 8, py + ph - 8) == (255, 0, 0), what="page fills the smaller view")

        # Kept for the next game window.
        run("xdotool", "windowactivate", "--sync", str(game), check=False)
        key("alt+F4")
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        loads = len(reports("size"))
        self.open_game()
        wait_until(lambda: len(sizes()) > loads and sizes()[-1].endswith("x1.5"), what="150 % in the next window")

    def test_full_screen_and_close(self):
        game = self.open_host_page()
        wa = work_area()
        screen = (0, 0, 1280, 1024)
        for leave in ("Escape", "exit"):
            with self.subTest(leave=leave):
                self.press("fullscreen")
                wait_until(lambda: geometry(game) == screen, what="game window full screen")
                wait_until(lambda: geometry(wait_until(self.page_window, what="page window"))[2:] == (1280, 1024), what="page on the whole screen")
                # The page's handler read the size it has from then on.
                wait_report("fullscreen", "on 1280x1024", "page in full screen")
                # No "press Esc to exit full screen" of the browser's at the top, in the middle.
                strip = (340, 30, 600, 90)
                self.assertTrue(stays(lambda: picture(*strip) == bytes(HOST_BLUE) * (600 * 90), 2.0),
                                "the browser's note over the page: %s" % self.browser_notes())
                self.assertEqual(self.browser_notes(), [])
                if leave == "Escape":
                    screenshot("chromium-8-full-screen")
                    key("Escape")
                else:
                    self.press("exit")
                wait_until(lambda: geometry(game) == wa, what="game window back")
                page = geometry(wait_until(self.page_window, what="page window"))
                # The window's leaving and the page's own alike: the window goes first, so the page's
                # handler reads the size it goes back to.
                wait_report("fullscreen", "off %dx%d" % page[2:], "page out of full screen")

        # window.close() asks the close button's question; the page stays when the player stays.
        browser = self.browsers()
        self.press("close")
        wait_box("登录器", self.app.pid)
        key("Escape")
        wait_until(lambda: active_window() == game, what="game window back in front")
        self.assertTrue(alive(browser[0]) and is_viewable(game))
        self.assertEqual(colour(*self.at((600, 300))), HOST_BLUE)
        self.press("close")
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        self.game_page_closed(browser)


if __name__ == "__main__":
    unittest.main()
