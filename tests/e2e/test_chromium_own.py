"""Nothing of the browser's own over the game page, and our sign-in box for the page's site: no question
before a custom scheme however the page reaches one, no bubble of its own, its password saving off."""
import glob
import os
import re
import shutil
import signal
import subprocess
import unittest

from zorvek_e2e import (active_window, click, find_windows, geometry, is_viewable, key, run, screenshot, stays,
                        wait_box, wait_until)

from chromium_e2e import GAME_TITLE, LAUNCHER_CLOSE, PORTAL_LOG, alive, colour, picture, portal
from chromium_window import ChromiumWindow


class ChromiumSignIn(ChromiumWindow):
    """The game window on the portal's page behind HTTP Basic (the portal sends the game address there)."""

    def setUp(self):
        portal("start", "--game-page", "/test/auth")
        self.addCleanup(portal, "start")
        super().setUp()

    def page_title(self):
        return run("xdotool", "getwindowname", str(wait_until(self.page_window, what="page window"))).strip()

    def sign_in_dialog(self, game):
        dialog = wait_until(lambda: [w for w in find_windows(GAME_TITLE, self.app.pid) if w != game],
                            what="our sign-in dialog", timeout=30)[0]
        wait_until(lambda: active_window() == dialog, what="sign-in dialog active")
        return dialog

    def test_sign_in(self):
        game = self.open_game()
        # Cancelled, the site's own answer shows; F5 asks again.
        self.sign_in_dialog(game)
        key("Escape")
        wait_until(lambda: "需要登录" in self.page_title(), what="the site's 401 page")
        click(*self.at((600, 300)))
        key("F5")
        for password in ("wrong", "secret"):
            self.sign_in_dialog(game)
            if password == "secret":
                screenshot("chromium-9-sign-in")
            run("xdotool", "type", "--delay", "20", "player")
            key("Tab")
            run("xdotool", "type", "--delay", "20", password)
            key("Return")
        wait_until(lambda: "已登录" in self.page_title(), what="signed in")

class ChromiumNothingOfItsOwn(ChromiumWindow):
    """Nothing of the browser's own over the game page: no question before a custom scheme however the page
    gets there, no link address at its bottom, no sign-in box but ours for a picture or a script, no offer to
    save a password. Each case on a game page of its own (the portal sends the game address there)."""

    GREEN = (0, 128, 64)
    PAGES = {"test_custom_scheme_by_redirect": "/test/outside?way=link",
             "test_custom_scheme_from_a_frame": "/test/outside?way=frame",
             "test_custom_scheme_by_redirect_in_a_frame": "/test/outside?way=frame&in=link",
             "test_custom_scheme_from_a_script": "/test/outside?way=script",
             "test_no_link_address_bubble": "/test/outside?way=link",
             "test_sign_in_for_a_picture": "/test/auth-parts?part=img",
             "test_sign_in_for_a_script": "/test/auth-parts?part=script",
             "test_no_offer_to_save_a_password": "/test/signin-form"}

    def setUp(self):
        portal("start", "--game-page", self.PAGES[self._testMethodName])
        self.addCleanup(portal, "start")
        super().setUp()

    def open_page(self, painted=True):
        game = self.open_game()
        if painted:
            wait_until(lambda: colour(*self.at((600, 300))) == self.GREEN, what="page painted", timeout=30)
        return game

    def left_for_custom_scheme(self):
        self.open_page()
        with open(PORTAL_LOG) as f:
            seen = len(f.readlines())
        click(*self.at((600, 300)))
        # The page went for it: the portal's redirect asked for, or the click heard.
        def asked():
            with open(PORTAL_LOG) as f:
                return [l for l in f.readlines()[seen:] if "/test/redirect" in l or "ev=click" in l]
        wait_until(asked, what="the page going to zorvektest:")
        px, py, pw, _ = geometry(self.page_window())
        # The browser's question would sit at the top of the page, in the middle.
        strip = (px + pw // 2 - 250, py + 8, 500, 200)
        still = stays(lambda: picture(*strip) == bytes(self.GREEN) * (500 * 200), 2.0)
        screenshot("chromium-" + self._testMethodName)
        self.assertTrue(still, "the browser's question over the page: %s" % self.browser_notes())
        self.assertEqual(self.browser_notes(), [])
        self.assertEqual(self.opened(), [])

    def test_custom_scheme_by_redirect(self):
        self.left_for_custom_scheme()

    def test_custom_scheme_from_a_frame(self):
        self.left_for_custom_scheme()

    # The cross-site frame's redirect is held in the frame's own session.
    def test_custom_scheme_by_redirect_in_a_frame(self):
        self.left_for_custom_scheme()

    def test_custom_scheme_from_a_script(self):
        self.left_for_custom_scheme()

    # The browser draws its bubble inside its own window, at the bottom of the page's view; it has no switch.
    @unittest.expectedFailure
    def test_no_link_address_bubble(self):
        self.open_page()
        run("xdotool", "mousemove", *map(str, self.at((600, 300))))
        def hovered():
            with open(PORTAL_LOG) as f:
                return any("ev=hover" in l for l in f)
        wait_until(hovered, what="the pointer over the link")
        # The browser's bubble with the link's address would show at the bottom left of the page (above the
        # game window's edge).
        px, py, _, ph = self.page_area()
        corner = (max(px, 0), py + ph - 68, 600, 60)
        still = stays(lambda: picture(*corner) == bytes(self.GREEN) * (600 * 60), 2.0)
        screenshot("chromium-no-link-bubble")
        self.assertTrue(still, "the browser's link address at the bottom of the page")

    def signed_in_by_us(self):
        game = self.open_page(painted=False)
        dialog = wait_until(lambda: [w for w in find_windows(GAME_TITLE, self.app.pid) if w != game],
                            what=lambda: "our sign-in dialog (the browser's: %s)" % self.browser_notes(), timeout=30)[0]
        wait_until(lambda: active_window() == dialog, what="sign-in dialog active")
        self.assertEqual(self.browser_notes(), [])
        run("xdotool", "type", "--delay", "20", "player")
        key("Tab")
        run("xdotool", "type", "--delay", "20", "secret")
        key("Return")
        # Asked for again, with the name and password.
        def asked_again():
            with open(PORTAL_LOG) as f:
                return len([l for l in f if " /test/auth?part=" in l]) >= 2
        wait_until(asked_again, what="the part asked for again, signed in")

    def test_sign_in_for_a_picture(self):
        self.signed_in_by_us()

    def test_sign_in_for_a_script(self):
        self.signed_in_by_us()

    def test_no_offer_to_save_a_password(self):
        prefs = glob.glob(os.path.join(os.environ["XDG_DATA_HOME"], "Zorvek", "chromium-*", "Default", "Preferences"))
        self.assertEqual(len(prefs), 1)
        with open(prefs[0]) as f:
            text = f.read()
        self.assertIn('"credentials_enable_service":false', text)
        self.assertIn('"password_manager_enabled":false', text)
        self.open_page()
        click(*self.at((120, 35)))
        run("xdotool", "type", "--delay", "20", "player")
        click(*self.at((120, 85)))
        run("xdotool", "type", "--delay", "20", "secret")
        key("Return")
        wait_until(lambda: colour(*self.at((600, 300))) != self.GREEN, what="the form sent")
        px, py, pw, ph = geometry(self.page_window())
        # The browser's offer would come within a moment of the new page, at its top right.
        corner = (px + pw - 460, py, 460, 260)
        before = picture(*corner)
        self.assertTrue(stays(lambda: picture(*corner) == before and not self.browser_notes(), 3.0),
                        "the browser's offer: %s" % self.browser_notes())
        screenshot("chromium-no-password-offer")


class ChromiumBesideThePlayers(ChromiumWindow):
    """The player's own chromium running beside the program, and the flags the system's chromium.d adds to
    every chromium of the machine: the program's browser stays its own."""

    def setUp(self):
        # The test's mount namespace is its own: a chromium.d as an older Debian has it, without the file that
        # allows extensions, so that every chromium starts with --disable-extensions-except= (none).
        etc = os.path.join(os.environ["ZORVEK_TEST_ROOT"], "chromium.d")
        shutil.copytree("/etc/chromium.d", etc, ignore=shutil.ignore_patterns("extensions"), dirs_exist_ok=True)
        subprocess.run(["mount", "--bind", etc, "/etc/chromium.d"], check=True)
        self.addCleanup(subprocess.run, ["umount", "/etc/chromium.d"], check=True)
        # The player's chromium on its own profile in the home, ended by its pid.
        self.player = subprocess.Popen(
            ["chromium", "--no-first-run", "--no-default-browser-check", "--password-store=basic", "--no-sandbox",
             "data:text/html,<title>players-first</title>"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: self.player.poll() is None and self.player.wait(20))
        self.addCleanup(lambda: alive(self.player.pid) and os.kill(self.player.pid, signal.SIGTERM))
        self.player_window("players-first")
        super().setUp()

    def player_window(self, title):
        def shown():
            out = run("xdotool", "search", "--onlyvisible", "--name", "^%s" % title, check=False).split()
            return int(out[0]) if out else None
        return wait_until(shown, what="the player's window " + title, timeout=30)

    def listed(self, window):
        """Managed as a window of its own: in the window manager's client list."""
        clients = run("xprop", "-root", "_NET_CLIENT_LIST").split("#")[-1]
        return window in {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", clients)}

    def test_the_players_chromium_stays_the_players(self):
        first = self.player_window("players-first")
        game = self.open_game()
        wait_until(self.game_painted, what="game page painted", timeout=30)
        # The player opens another window of theirs while the game runs: the running chromium makes it.
        opener = subprocess.Popen(["chromium", "--no-sandbox", "data:text/html,<title>players-second</title>"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: opener.poll() is None and (opener.kill(), opener.wait(10)))
        second = self.player_window("players-second")
        for window in (first, second):
            self.assertTrue(self.listed(window), "the player's window %#x is a window of its own" % window)
            self.assertNotIn(window, self.page_windows())
        # The program's browser on its own profile, with its own extension despite the system's flags.
        ours = self.browsers()
        self.assertEqual(len(ours), 1)
        with open("/proc/%d/cmdline" % ours[0]) as f:
            arguments = f.read().split("\0")
        self.assertIn("--disable-extensions-except=", arguments, "the system's flags were not given")
        data = os.path.join(os.environ["XDG_DATA_HOME"], "Zorvek")
        self.assertTrue([a for a in arguments if a.startswith("--user-data-dir=" + data)], arguments)
        self.assertNotIn("sound extension did not load", self.app.output())
        screenshot("chromium-beside-the-players")

        run("xdotool", "windowactivate", "--sync", str(game), check=False)
        key("alt+F4")
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: is_viewable(self.launcher), what="launcher back")
        lx, ly, _, _ = geometry(self.launcher)
        click(lx + LAUNCHER_CLOSE[0], ly + LAUNCHER_CLOSE[1])
        wait_box("登录器", self.app.pid)
        key("Return")
        self.assertEqual(self.app.wait_exit(20), 0)
        wait_until(lambda: not any(alive(p) for p in ours), what="the program's browser ended")
        self.assertTrue(alive(self.player.pid) and is_viewable(first) and is_viewable(second),
                        "the player's chromium after the program ended")


if __name__ == "__main__":
    unittest.main()
