"""A desktop without a system tray (GNOME without an extension, many tiling desktops): the game window is
never stranded. Hide minimises it instead of hiding it; a tray that comes later is used, and one that goes
away while the game is hidden brings the game back minimised. A panel that hosts StatusNotifier items,
where Qt then shows its icon, is a tray as well."""
import os
import subprocess
import unittest

from status_notifier import StatusNotifierBus
from zorvek_e2e import (DesktopTestCase, OwnDesktop, click, geometry, is_viewable, launcher_start_point, run,
                        screenshot, small_windows, wait_launcher_page, wait_until, window_of_size, work_area)

ROOT = os.environ.get("ZORVEK_TEST_ROOT", "/tmp")
HIDE = (459, 12)  # ButtonHide's centre in the title bar's right piece, which is 550 wide


def wm_state(window):
    """'Normal', 'Iconic' or '' (withdrawn: hidden, or no state at all)."""
    out = run("xprop", "-id", str(window), "WM_STATE", check=False)
    for word in ("Normal", "Iconic"):
        if "window state: " + word in out:
            return word
    return ""


class NoTray(OwnDesktop, DesktopTestCase):
    # A desktop of this test's own, with a window manager and no panel.
    DESKTOP_NAME = "no-tray-desktop"
    DESKTOP_OPTIONS = ("--panel", "none")

    def start_tray(self):
        """A panel with a tray, started and ended by this test."""
        env = dict(os.environ, HOME=os.path.join(ROOT, "tint2-home"))
        os.makedirs(env["HOME"], exist_ok=True)
        tint2 = subprocess.Popen(["tint2"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (tint2.poll() is None) and (tint2.kill(), tint2.wait(10)))
        return tint2

    def open_game(self, app):
        launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (1024, 793)), what="launcher")
        wait_launcher_page(launcher)
        click(*launcher_start_point(launcher))
        wa = work_area()
        return wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (wa[2], wa[3])),
                          what="game window on the work area", timeout=30)

    def click_hide(self, game):
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - 550 + HIDE[0], gy + HIDE[1])

    def test_hide_follows_the_tray(self):
        app = self.start_app()
        game = self.open_game(app)

        # No tray: Hide minimises, and the window manager still lists the window.
        self.click_hide(game)
        wait_until(lambda: wm_state(game) == "Iconic", what="game window minimised")
        screenshot("no-tray-minimised")
        run("xdotool", "windowactivate", "--sync", str(game))
        wait_until(lambda: is_viewable(game), what="game window back")

        # A tray comes: Hide hides to it.
        tint2 = self.start_tray()
        wait_until(lambda: small_windows(app.pid), what="tray icon docked", timeout=30)
        self.click_hide(game)
        wait_until(lambda: not is_viewable(game) and wm_state(game) == "", what="game window hidden to the tray")

        # The tray goes while the game is hidden: the game comes back, minimised.
        tint2.terminate()
        tint2.wait(20)
        wait_until(lambda: wm_state(game) == "Iconic", what="game window back as minimised", timeout=20)
        self.assertIsNone(app.proc.poll())

    def test_status_notifier_host_is_a_tray(self):
        bus = StatusNotifierBus()
        self.addCleanup(bus.stop)
        bus.start()
        app = self.start_app({"DBUS_SESSION_BUS_ADDRESS": bus.env["DBUS_SESSION_BUS_ADDRESS"]})
        game = self.open_game(app)
        wait_until(lambda: (bus.get("RegisteredStatusNotifierItems") or "@as []") != "@as []",
                   what="the tray icon registered as a StatusNotifier item")

        self.click_hide(game)
        wait_until(lambda: not is_viewable(game) and wm_state(game) == "", what="game window hidden to the tray")

        # The panel ends while the game is hidden: the game comes back, minimised.
        bus.end_host()
        wait_until(lambda: wm_state(game) == "Iconic", what="game window back as minimised", timeout=20)
        self.assertIsNone(app.proc.poll())


if __name__ == "__main__":
    unittest.main()
