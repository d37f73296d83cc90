"""The game as a player has it under the window managers of the big desktops, each on a desktop of its own
(tests/env/desktop.sh --wm, with tint2 as panel): Xfce's xfwm4 and KDE's kwin_x11, which tools/deps.sh
installs (Debian's xfwm4 and kwin-x11). The launcher shows its page, the game window its game page, inside
it and taking keys, and no window of the browser's is ever the window manager's: never framed, never on the
taskbar. Then the game is closed and the program quit, as a player does.
    test_window_managers.py [CLASS]   one window manager's class (XfwmDesktop, KWinDesktop), or all"""
import re
import shutil
import sys
import unittest

from top_level_watch import TopLevelWatch
from zorvek_e2e import (DesktopTestCase, OwnDesktop, click, find_windows, geometry, grab, is_viewable, key,
                        launcher_start_point, move_pointer, run, screenshot, wait_box, wait_launcher_page,
                        wait_until, window_of_size, work_area)

from chromium_e2e import CHAT, KEYS, LAUNCHER_CLOSE, GAME_TITLE, picture

LAUNCHER = (1024, 793)
CLOSE = (16, 12)  # the game window's close button, from its right end
def ancestors(window):
    """The windows `window` lies in, nearest first, up to the root."""
    found = []
    while True:
        m = re.search(r"Parent window id: (0x[0-9a-f]+)( \(the root window\))?",
                      run("xwininfo", "-tree", "-id", str(window)))
        if m is None or m.group(2):
            return found
        window = int(m.group(1), 16)
        found.append(window)


class GameUnderWindowManager:
    """The test itself, mixed into one class for each window manager."""

    def page_in(self, pid, top_level):
        """The browser's shown window of a page inside our `top_level`, or None."""
        out = run("xdotool", "search", "--onlyvisible", "--class", "^ZorvekPage%d-" % pid, check=False)
        for page in (int(w) for w in out.split()):
            if top_level in ancestors(page):
                return page
        return None

    def test_game(self):
        check = re.search(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")).group(0)
        self.assertIn('"%s"' % self.WM_NAME, run("xprop", "-id", check, "_NET_WM_NAME"), "the desktop's window manager")
        watch = TopLevelWatch()
        self.addCleanup(watch.stop)
        app = self.start_app()
        launcher = wait_until(lambda: window_of_size(GAME_TITLE, app.pid, LAUNCHER), what="launcher", timeout=30)
        wait_launcher_page(launcher)
        wait_until(lambda: self.page_in(app.pid, launcher), what="launcher page in the launcher")
        screenshot("wm-%s-1-launcher" % self.WM)

        click(*launcher_start_point(launcher))
        wa = work_area()
        game = wait_until(lambda: window_of_size(GAME_TITLE, app.pid, wa[2:]), what="game window", timeout=30)
        page = wait_until(lambda: self.page_in(app.pid, game), what="game page in the game window", timeout=30)

        def at(point):
            x, y, _, _ = geometry(page)
            return x + point[0], y + point[1]

        # The still game page's dark scene, not the game window's own brown (128, 96, 64) behind the browser's.
        wait_until(lambda: sum(picture(*at((600, 500)), 1, 1)) < 200, what="game page painted", timeout=30)
        # Keys typed with the pointer away from the page reach it.
        click(*at(CHAT))
        kx, ky = at(KEYS[:2])
        before = grab(kx, ky, KEYS[2], KEYS[3])
        gx, gy, _, _ = geometry(game)
        move_pointer(gx + 300, gy + 20)
        key("z", "q", "Tab")
        wait_until(lambda: grab(kx, ky, KEYS[2], KEYS[3]) != before, what="keys logged by the page")
        screenshot("wm-%s-2-game" % self.WM)

        # Closed from its title bar with the quit question answered (this kwin_x11 has no shortcuts: they come
        # from a Plasma session's daemon), then the program quit from the launcher.
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - CLOSE[0], gy + CLOSE[1])
        wait_box("登录器", app.pid)
        key("Return")
        wait_until(lambda: is_viewable(launcher) and not find_windows("登录器", app.pid), what="launcher back")
        lx, ly, _, _ = geometry(launcher)
        click(lx + LAUNCHER_CLOSE[0], ly + LAUNCHER_CLOSE[1])
        wait_box("登录器", app.pid)
        key("Return")
        self.assertEqual(app.wait_exit(20), 0)
        watch.stop()
        self.assertEqual(watch.browsers_on_desktop(app), [], "windows of the browser's the %s took" % self.WM)


# desktop.sh's --wm, the window manager's name for itself, and the test's class.
WINDOW_MANAGERS = (("xfwm4", "Xfwm4", "XfwmDesktop"), ("kwin", "KWin", "KWinDesktop"))
for wm, wm_name, class_name in WINDOW_MANAGERS:
    globals()[class_name] = type(class_name, (GameUnderWindowManager, OwnDesktop, DesktopTestCase),
                                 {"WM": wm, "WM_NAME": wm_name, "DESKTOP_NAME": wm + "-desktop",
                                  "DESKTOP_OPTIONS": ("--wm", wm)})

if __name__ == "__main__":
    missing = [p for p in ("xfwm4", "kwin_x11") if not shutil.which(p)]
    if missing:
        print("skipped: the window managers %s are not installed (tools/deps.sh)" % " ".join(missing))
        sys.exit(77)
    unittest.main()
