"""The program in a Wayland session as its players have it: weston (its shell and panel, which publishes no
work area and has no tray) with XWayland, the input through weston's own seat. weston ignores a minimise
request of an X window. Without XWayland (DISPLAY unset) the program runs on Qt's Wayland platform."""
import glob
import os
import re
import shutil
import subprocess
import sys
import unittest

from zorvek_e2e import (SHOTS, DesktopTestCase, OwnDesktop, click, key, process_tree, run, stays, wait_until)

LAUNCHER_SIZE = (1024, 793)
CONF = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Brannick", "Zadudur", "Yelmot", "zt.conf")
START_LINK = (312 + 534, 229 + 396)  # the launcher page's start link, in the launcher
MINIMISE = (977 + 10, 183 + 10)  # the launcher's minimise button (ButtonMin)
TITLE_RIGHT = 550  # the game window's title bar right piece, at the window's right edge
GAME_MIN, GAME_RESTORE, GAME_CLOSE = (485, 12), (510, 12), (534, 12)  # ButtonMin, ButtonRestore, ButtonClose there
GAME_BOSS = (441 + 36, 27 + 8)  # ButtonBoss in that piece


def client_geometry(window):
    """(x, y, w, h) of the window itself on the root, or None once it is gone. xdotool adds the offset of
    weston's frame around it a second time."""
    out = run("xwininfo", "-id", str(window), check=False)
    values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", out, re.M))
    if len(values) < 4:
        return None
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def net_states(window):
    out = run("xprop", "-id", str(window), "_NET_WM_STATE", check=False)
    return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))


def wm_state(window):
    out = run("xprop", "-id", str(window), "WM_STATE", check=False)
    m = re.search(r"window state: (\w+)", out)
    return m.group(1) if m else ""


def windows_of(pid, name):
    out = run("xdotool", "search", "--all", "--pid", str(pid), "--name", ".", check=False)
    return [int(w) for w in out.split()
            if run("xdotool", "getwindowname", w, check=False).rstrip("\n") == name]


def shoot(session, name):
    """weston's own screenshot (XWayland's root has no picture of its own) into the shots folder."""
    folder = SHOTS
    os.makedirs(folder, exist_ok=True)
    before = set(os.listdir(folder))
    subprocess.run(["weston-screenshooter"], cwd=folder, timeout=20, check=False, capture_output=True,
                   env=dict(os.environ, WAYLAND_DISPLAY=session["WAYLAND_DISPLAY"]))
    for made in set(os.listdir(folder)) - before:
        os.replace(os.path.join(folder, made), os.path.join(folder, name + ".png"))


def picture_size(path):
    return tuple(int(v) for v in run("identify", "-format", "%w %h", path).split())


def colours(path, x, y, w, h):
    """The pixels of that part of a picture, 8 bits a channel, three bytes each."""
    return subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=30).stdout


def viewable(window):
    return "IsViewable" in run("xwininfo", "-id", str(window), check=False)


def page_in(window):
    """The browser's page window placed in ours, or None."""
    out = run("xwininfo", "-tree", "-id", str(window), check=False)
    for w in re.findall(r"^\s+(0x[0-9a-f]+) \"", out, re.M):
        if "ZorvekPage" in run("xprop", "-id", w, "WM_CLASS", check=False):
            return int(w, 16)
    return None


def chromium_under(pid):
    found = []
    for each in process_tree(pid) - {pid}:
        try:
            with open("/proc/%d/comm" % each) as f:
                if "chrom" in f.read():
                    found.append(each)
        except OSError:
            pass
    return found


class WestonXWayland(OwnDesktop, DesktopTestCase):
    DESKTOP_NAME = "weston-desktop"
    DESKTOP_OPTIONS = ("--server", "weston")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(os.path.join(cls.desktop_state, "wayland")) as f:
            cls.session = {"WAYLAND_DISPLAY": f.read().strip(), "XDG_SESSION_TYPE": "wayland",
                           "QT_QPA_PLATFORM": None}

    def start_player_app(self, **env):
        return self.start_app(dict(self.session, **env))

    def launcher_with_page(self, app):
        def shown():
            for w in windows_of(app.pid, "TamberlyOrrinath"):
                g = client_geometry(w)
                page = page_in(w) if g and g[2:] == LAUNCHER_SIZE and viewable(w) else None
                if page and viewable(page) and "启动器" in run("xdotool", "getwindowname", str(page), check=False):
                    return w
            return None
        return wait_until(shown, 40, what=lambda: "the launcher with its page; output: " + app.output()[-400:])

    def open_game(self, app):
        launcher = self.launcher_with_page(app)
        x, y, _, _ = client_geometry(launcher)

        def game():
            for w in windows_of(app.pid, "TamberlyOrrinath"):
                if w != launcher and viewable(w) and page_in(w):
                    return w
            return None
        # The page takes clicks once its document is in; until then a click is lost.
        wait_until(lambda: game() or click(x + START_LINK[0], y + START_LINK[1]), 30, interval=1.0,
                   what="the game window after clicking start")
        window = wait_until(game, what="game window")
        wait_until(lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= net_states(window),
                   what="the game window maximised by weston")
        return launcher, window

    def settled_geometry(self, window):
        last = [None]

        def same():
            now = client_geometry(window)
            same = now == last[0]
            last[0] = now
            return same and stays(lambda: client_geometry(window) == now, 0.5)
        wait_until(same, 10, what="the window's geometry settled")
        return last[0]

    def test_restore_stays_within_what_weston_maximises_to(self):
        app = self.start_player_app()
        _, game = self.open_game(app)
        area = self.settled_geometry(game)
        self.assertEqual(area[2:], (1280, 992), "weston's maximised size: %s" % (area,))
        x, y, w, _ = area
        click(x + w - TITLE_RIGHT + GAME_RESTORE[0], y + GAME_RESTORE[1])
        wait_until(lambda: not net_states(game) & {"_NET_WM_STATE_MAXIMIZED_VERT"}, what="the game window restored")
        restored = self.settled_geometry(game)
        rx, ry, rw, rh = restored
        self.assertTrue(rx >= area[0] and ry >= area[1] and rx + rw <= area[0] + area[2] and ry + rh <= area[1] + area[3],
                        "restored to %s, beyond what weston maximises to, %s" % (restored, area))

    # weston's window manager maps a window shown again where its frame last was (the frame reaches 32 px out
    # from the window, for its shadow) and takes no position from the window itself: each close of the game
    # brings the launcher back 32 px up and left of where it was.
    @unittest.expectedFailure
    def test_the_launcher_comes_back_where_it_was(self):
        app = self.start_player_app()
        launcher = self.launcher_with_page(app)
        place = self.settled_geometry(launcher)
        for close in range(1, 4):
            _, game = self.open_game(app)
            x, y, w, _ = self.settled_geometry(game)
            click(x + w - TITLE_RIGHT + GAME_CLOSE[0], y + GAME_CLOSE[1])
            wait_until(lambda: [b for b in windows_of(app.pid, "登录器") if viewable(b)], what="the quit box")
            key("Return")
            wait_until(lambda: viewable(launcher) and not viewable(game), what="the launcher back, the game closed")
            self.assertEqual(self.settled_geometry(launcher), place, "the launcher after close %d" % close)

    def test_an_ignored_minimise_leaves_the_pages_shown(self):
        app = self.start_player_app()
        launcher = self.launcher_with_page(app)
        page = page_in(launcher)
        lx, ly, _, _ = client_geometry(launcher)
        click(lx + MINIMISE[0], ly + MINIMISE[1])
        # weston leaves it as it was: a page told it is hidden would draw nothing and answer nothing.
        self.assertTrue(stays(lambda: wm_state(launcher) == "Normal" and "_NET_WM_STATE_HIDDEN" not in net_states(page),
                              3), "launcher %s, its page told %s" % (wm_state(launcher), net_states(page)))

        launcher, game = self.open_game(app)
        page = page_in(game)
        x, y, w, _ = self.settled_geometry(game)
        click(x + w - TITLE_RIGHT + GAME_MIN[0], y + GAME_MIN[1])
        self.assertTrue(stays(lambda: wm_state(game) == "Normal" and "_NET_WM_STATE_HIDDEN" not in net_states(page), 3),
                        "game window %s, its page told %s" % (wm_state(game), net_states(page)))

    def test_a_boss_key_seen_only_in_the_game_never_strands_it(self):
        os.makedirs(os.path.dirname(CONF), exist_ok=True)
        with open(CONF, "w") as f:
            f.write("[General]\nHotKey=Ctrl+Alt+B\n")
        app = self.start_player_app()
        _, game = self.open_game(app)
        x, y, w, _ = self.settled_geometry(game)
        click(x + 300, y + 10)  # the title bar: the game has the focus, where an X grab sees the key
        key("ctrl+alt+b")
        # Hidden, nothing would bring it back: the key is not seen outside the game, and there is no tray.
        self.assertTrue(stays(lambda: viewable(game), 2), "the boss key hid the game for good")
        key("ctrl+alt+b")
        self.assertTrue(stays(lambda: viewable(game), 1), "the game went at a second press")

        # The settings window says what the key can do here (in its hint's place; seen on a screenshot).
        click(x + w - TITLE_RIGHT + GAME_BOSS[0], y + GAME_BOSS[1])
        wait_until(lambda: [s for s in windows_of(app.pid, "setupWin") if viewable(s)], what="the settings window")
        shoot(self.session, "wayland-settings")

    def test_f12_saves_the_page_as_weston_shows_it(self):
        """XWayland's root has no picture of the windows: the screenshot is the browser's picture of the page,
        exactly the page area (the page window less its overhang, inside the game window)."""
        app = self.start_player_app()
        _, game = self.open_game(app)
        x, y, w, h = self.settled_geometry(game)
        px, py, pw, ph = client_geometry(page_in(game))
        left, top = px + 2, py + 2
        size = (min(px + pw, x + w) - left, min(py + ph, y + h) - top)
        click(x + w // 2, y + h // 2)  # the page has the keyboard
        shoot(self.session, "wayland-before-f12")  # before the box that says where the picture went
        key("F12")
        shots = os.path.join(os.environ["HOME"], "**", "TamberlyOrrinath", "*.png")
        saved = wait_until(lambda: glob.glob(shots, recursive=True), what="F12's screenshot saved")[0]
        wait_until(lambda: os.path.getsize(saved) > 0 and picture_size(saved) == size,
                   what=lambda: "a picture of the page area's size %s: %s" % (size, picture_size(saved)))
        shoot(self.session, "wayland-f12")
        shutil.copy(saved, os.path.join(SHOTS, "wayland-f12-saved.png"))
        shown = colours(os.path.join(SHOTS, "wayland-before-f12.png"), left, top, *size)
        ours = colours(saved, 0, 0, *size)
        # The page's scene moves; on average a point is near what weston showed, and the picture is no blank.
        points = range(0, len(ours) - 2, 3 * 97)
        difference = sum(abs(ours[i + c] - shown[i + c]) for i in points for c in range(3)) / len(points)
        self.assertLess(difference, 24)
        self.assertGreater(len({ours[i:i + 3] for i in points}), 50, "a picture of few colours")

    def test_without_xwayland_the_launcher_says_so_and_stays(self):
        app = self.start_player_app(DISPLAY=None)
        wait_until(lambda: "without XWayland" in app.output(), 20,
                   what=lambda: "the program to say that no page can be shown; output: " + app.output()[-600:])
        # No browser whose windows could not be placed, over and over; the program runs on.
        self.assertTrue(stays(lambda: app.proc.poll() is None and not chromium_under(app.pid), 5),
                        "exit %s, browser processes %s; output: %s" % (app.proc.poll(), chromium_under(app.pid),
                                                                       app.output()[-600:]))
        self.assertNotIn("chromium ended", app.output())
        shoot(self.session, "wayland-no-xwayland")

    def test_wayland_asked_for_runs_through_xwayland(self):
        app = self.start_player_app(QT_QPA_PLATFORM="wayland")
        self.launcher_with_page(app)
        self.assertIn("runs through XWayland", app.output())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
