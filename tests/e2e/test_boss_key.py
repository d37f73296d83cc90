"""The boss key end to end, with real key presses: chosen in the settings window, stored, registered
system-wide, toggling the game window with the tray icon."""
import os
import subprocess
import unittest

from zorvek_e2e import (LAUNCHER_SIZE, press_settings_ok, type_boss_key, DesktopTestCase, active_window, click,
                        find_windows, geometry, is_viewable, key, launcher_start_point, read_line, reset_keyboard, run,
                        screenshot, small_windows, stays, wait_box, wait_launcher_page, wait_title_bar, wait_until,
                        wait_window, window_of_size, work_area)

BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
GRAB = os.environ.get("ZORVEK_XGRABKEY", "")
CONF = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Brannick", "Zadudur", "Yelmot", "zt.conf")
CONTROL_MOD1 = "12"  # ControlMask | Mod1Mask (Alt)


def stored():
    with open(CONF) as f:
        for line in f:
            if line.startswith("HotKey="):
                return line.strip().split("=", 1)[1]
    return None


def probe(keysym):
    return run(GRAB, "--probe", keysym, CONTROL_MOD1).strip()


class BossKey(DesktopTestCase):
    def tray_visible(self):
        return bool(small_windows(self.app.pid))

    def open_game(self, error_box=False):
        launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", self.app.pid, LAUNCHER_SIZE), what="launcher")
        wait_launcher_page(launcher)
        click(*launcher_start_point(launcher))
        title = "TamberlyOrrinath"
        if error_box:
            # The game window reads the setting too: the same error box, and the rest of its set-up (its
            # caption among it) is left out.
            wait_box("Zorvek", self.app.pid)
            key("Return")
            return wait_window("gameWin", self.app.pid)
        wa = work_area()
        game = wait_until(lambda: window_of_size(title, self.app.pid, wa[2:]), what="game window", timeout=30)
        wait_title_bar(game)
        return game

    def type_combination(self, game, keys):
        return type_boss_key(self.app.pid, game, keys)

    def choose(self, game, keys):
        setup = type_boss_key(self.app.pid, game, keys)
        press_settings_ok(setup)
        return setup

    def toggles(self, game, keys):
        key(keys)
        wait_until(lambda: not is_viewable(game) and not self.tray_visible(), what="hidden by " + keys, timeout=5)
        key(keys)
        wait_until(lambda: is_viewable(game) and self.tray_visible(), what="shown by " + keys, timeout=5)

    def test_boss_key(self):
        self.app = self.start_app()
        game = self.open_game()

        setup = self.type_combination(game, "ctrl+alt+q")
        screenshot("boss-settings")
        # Always on top, and owned by the launcher, so the panel gives it no entry of its own.
        states = run("xprop", "-id", str(setup), "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_ABOVE", states)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states)
        press_settings_ok(setup)
        wait_until(lambda: not is_viewable(setup), what="settings window hidden")
        self.assertEqual(stored(), "Ctrl+Alt+Q")
        self.assertEqual(probe("q"), "taken")

        key("ctrl+alt+q")
        wait_until(lambda: not is_viewable(game) and not self.tray_visible(), what="hidden", timeout=5)
        screenshot("boss-hidden")
        key("ctrl+alt+q")
        wait_until(lambda: is_viewable(game) and self.tray_visible(), what="shown", timeout=5)
        for lock in ("Num_Lock", "Caps_Lock"):
            key(lock)
            try:
                self.toggles(game, "ctrl+alt+q")
            finally:
                key(lock)

        # A combination that another program holds: the message, the window stays, the text is stored.
        # (Typed first: while the other program holds it, the keys would go to that program.)
        setup = self.type_combination(game, "ctrl+alt+w")
        other = subprocess.Popen([GRAB, "w", CONTROL_MOD1], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(other.kill)
        self.assertEqual(read_line(other, other.stdout).strip(), "grabbed")
        press_settings_ok(setup)
        wait_box("Zorvek", self.app.pid)
        screenshot("boss-taken")
        key("Return")
        wait_until(lambda: not find_windows("Zorvek", self.app.pid), what="message closed")
        self.assertTrue(stays(lambda: is_viewable(setup), 0.5))
        self.assertEqual(stored(), "Ctrl+Alt+W")
        other.stdin.close()
        other.wait(5)

        # Another combination: only the new one works.
        click(*[geometry(setup)[0] + 319 + 11, geometry(setup)[1] + 6 + 11])  # close the settings window
        wait_until(lambda: not is_viewable(setup), what="settings closed")
        self.choose(game, "ctrl+alt+e")
        wait_until(lambda: not is_viewable(setup), what="settings hidden")
        self.assertEqual(stored(), "Ctrl+Alt+E")
        self.assertEqual(probe("q"), "free")
        key("ctrl+alt+q")
        self.assertTrue(stays(lambda: is_viewable(game), 0.7))
        self.toggles(game, "ctrl+alt+e")

        # Cleared: stored empty and released.
        self.choose(game, "BackSpace")
        wait_until(lambda: not is_viewable(setup), what="settings hidden")
        self.assertEqual(stored(), "")
        self.assertEqual(probe("e"), "free")

        # Registered again, then the game window closes: the key is released and does nothing.
        self.choose(game, "ctrl+alt+q")
        wait_until(lambda: probe("q") == "taken", what="registered again")
        run("wmctrl", "-i", "-c", hex(game))
        wait_box("登录器", self.app.pid)
        key("Return")
        wait_until(lambda: probe("q") == "free", what="released at close")
        self.assertEqual(stored(), "Ctrl+Alt+Q")

    def test_key_lost_while_hidden(self):
        """A key lost while it has the game hidden (after a layout change another program holds it): the tray
        icon comes back, and its click brings the game to the front."""
        os.makedirs(os.path.dirname(CONF), exist_ok=True)
        with open(CONF, "w") as f:
            f.write("[General]\nHotKey=Ctrl+Alt+Q\n")
        self.app = self.start_app()
        game = self.open_game()
        wait_until(lambda: probe("q") == "taken", what="Ctrl+Alt+Q registered")
        # Another program holds the key of the US A, where AZERTY has its Q.
        other = subprocess.Popen([GRAB, "a", CONTROL_MOD1], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(other.wait, 5)
        self.addCleanup(other.communicate, timeout=10)
        self.assertEqual(read_line(other, other.stdout).strip(), "grabbed")
        key("ctrl+alt+q")
        wait_until(lambda: not is_viewable(game) and not self.tray_visible(), what="hidden by the key", timeout=5)
        self.addCleanup(reset_keyboard)
        run("setxkbmap", "-layout", "fr")
        wait_until(self.tray_visible, what="the tray icon back once the key is lost", timeout=5)
        self.assertFalse(is_viewable(game))
        screenshot("boss-lost")
        x, y, w, h = geometry(small_windows(self.app.pid)[0])
        click(x + w // 2, y + h // 2)
        wait_until(lambda: is_viewable(game) and active_window() == game, what="the game back in front", timeout=5)

    def test_stored_value_of_another_type(self):
        os.makedirs(os.path.dirname(CONF), exist_ok=True)
        with open(CONF, "w") as f:
            f.write("[General]\nHotKey=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n")
        self.app = self.start_app()
        box = wait_box("Zorvek", self.app.pid)
        screenshot("boss-wrong-type")
        key("Return")
        wait_until(lambda: not is_viewable(box), what="error box closed")
        # Start-up goes on: the launcher shows, and its page is usable.
        game = self.open_game(error_box=True)
        self.assertTrue(is_viewable(game))
        screenshot("boss-wrong-type-game")


if __name__ == "__main__":
    unittest.main()
