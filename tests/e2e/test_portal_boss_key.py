"""The boss key in a Wayland session, through the real desktop portal (xdg-desktop-portal with its KDE
backend and KDE's global-shortcut daemon) and real key presses: the program runs through X (XWayland's
place is taken by the test desktop), binds the stored key at the portal and toggles the game window with
the tray icon on each activation. Where the portal lacks global shortcuts the key comes only while the
program has the focus, so it hides the game but leaves the tray icon to bring it back."""
import os
import sys
import time
import unittest

from desktop_portal import PORTAL, DesktopPortal, missing_packages
from zorvek_e2e import (LAUNCHER_SIZE, DesktopTestCase, click, geometry, is_viewable, key, launcher_start_point,
                        press_settings_ok, run, screenshot, small_windows, stays, type_boss_key,
                        wait_launcher_page, wait_title_bar, wait_until, window_of_size, work_area)

GRAB = os.environ.get("ZORVEK_XGRABKEY", "")
CONF = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Brannick", "Zadudur", "Yelmot", "zt.conf")
CONTROL_MOD1 = "12"  # ControlMask | Mod1Mask (Alt)


def probe(keysym):
    return run(GRAB, "--probe", keysym, CONTROL_MOD1).strip()


class PortalBossKey(DesktopTestCase):
    def start(self, global_shortcuts):
        os.makedirs(os.path.dirname(CONF), exist_ok=True)
        with open(CONF, "w") as f:
            f.write("[General]\nHotKey=Ctrl+Alt+Q\n")
        portal = DesktopPortal(global_shortcuts)
        self.addCleanup(portal.stop)
        portal.start()
        self.portal = portal
        # The platform is left to the program, which picks X because the session has XWayland (DISPLAY).
        # The program's side of the portal's talk, for a failure to show.
        self.app = self.start_app(dict(portal.env, QT_QPA_PLATFORM=None,
                                       QT_LOGGING_RULES="zorvek.bosskey.portal.debug=true"))
        launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, LAUNCHER_SIZE),
                              what="launcher on the X display", timeout=30)
        wait_launcher_page(launcher)
        click(*launcher_start_point(launcher))
        wa = work_area()
        game = wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, wa[2:]), what="game window",
                          timeout=30)
        wait_title_bar(game)
        return game

    def tray_visible(self):
        return bool(small_windows(self.app.pid))

    def test_portal_binds_and_toggles(self):
        game = self.start(global_shortcuts=True)
        # The portal's key daemon holds the key on the X server, not the program.
        wait_until(lambda: probe("q") == "taken", what="Ctrl+Alt+Q bound through the portal\n" + self.portal.logs())
        for shot in ("portal-hidden", None):
            key("ctrl+alt+q")
            wait_until(lambda: not is_viewable(game) and not self.tray_visible(), what="hidden with the tray icon",
                       timeout=5)
            if shot:
                screenshot(shot)
            key("ctrl+alt+q")
            wait_until(lambda: is_viewable(game) and self.tray_visible(), what="shown with the tray icon", timeout=5)

        # Another key from the settings window: the portal binds it, and lets the old one go.
        setup = type_boss_key(self.app.pid, game, "ctrl+alt+e")
        press_settings_ok(setup)
        wait_until(lambda: not is_viewable(setup), what="settings window hidden")
        wait_until(lambda: probe("e") == "taken" and probe("q") == "free", what="Ctrl+Alt+E bound instead")
        key("ctrl+alt+q")
        self.assertTrue(stays(lambda: is_viewable(game), 0.7))
        key("ctrl+alt+e")
        wait_until(lambda: not is_viewable(game) and not self.tray_visible(), timeout=5,
                   what=lambda: "hidden by the new key; the portal's side:\n" + self.portal.logs()[-3000:]
                   + "\nthe program's:\n" + self.app.output()[-3000:])
        key("ctrl+alt+e")
        wait_until(lambda: is_viewable(game) and self.tray_visible(), what="shown by the new key", timeout=5)
        self.assertNotIn("Wayland", self.app.output())

    def test_portal_gone_while_hidden(self):
        """The portal ends while its key has the game hidden: the tray icon comes back to bring it back."""
        game = self.start(global_shortcuts=True)
        wait_until(lambda: probe("q") == "taken", what="Ctrl+Alt+Q bound through the portal\n" + self.portal.logs())
        key("ctrl+alt+q")
        wait_until(lambda: not is_viewable(game) and not self.tray_visible(), what="hidden with the tray icon",
                   timeout=5)
        portal = next(proc for proc in self.portal.procs if proc.args[0] == PORTAL)
        portal.terminate()
        portal.wait(10)
        wait_until(self.tray_visible, what="the tray icon back once the portal is gone", timeout=10)
        self.assertFalse(is_viewable(game))
        screenshot("portal-gone-hidden")
        x, y, w, h = geometry(small_windows(self.app.pid)[0])
        click(x + w // 2, y + h // 2)
        wait_until(lambda: is_viewable(game), what="game back from the tray icon")

    def test_portal_without_global_shortcuts(self):
        game = self.start(global_shortcuts=False)
        # The program's own X grab: under Wayland it would see the key only while the game has the focus.
        wait_until(lambda: probe("q") == "taken", what="Ctrl+Alt+Q grabbed by the program")
        key("ctrl+alt+q")
        wait_until(lambda: not is_viewable(game), what="game hidden", timeout=5)
        self.assertTrue(stays(self.tray_visible, 0.7), "the tray icon must stay to bring the game back")
        screenshot("portal-missing-hidden")
        x, y, w, h = geometry(small_windows(self.app.pid)[0])
        time.sleep(0.5)  # further from the last click than the double-click time
        click(x + w // 2, y + h // 2)
        wait_until(lambda: is_viewable(game), what="game back from the tray icon")


if __name__ == "__main__":
    missing = missing_packages()
    if missing:
        print("skipped: the desktop portal test needs the Debian packages %s (tools/deps.sh)" % " ".join(missing))
        sys.exit(77)
    unittest.main()
