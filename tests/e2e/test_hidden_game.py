"""Nothing of the game shows while it is hidden, and nothing is lost: what the game page asks for while the
boss key or the Hide button hides it waits for the game to come back, watched at the X level."""
import os
import unittest

from zorvek_e2e import (HOME, active_window, click, find_windows, geometry, is_viewable, key, run, screenshot, stays,
                        wait_until, work_area)

from chromium_e2e import GAME_TITLE, HIDE, HOST_BLUE, colour, portal, reports, wait_report
from chromium_window import ChromiumWindow
from top_level_watch import TopLevelWatch

CONF = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Brannick", "Zadudur", "Yelmot", "zt.conf")
OPEN = (420, 450)  # demo/pages/host.html's window.open() button


DOWNLOADS = os.path.join(HOME, "Downloads")


class HiddenGame(ChromiumWindow):
    """The game window on demo/pages/host.html?hidden=1, whose keys choose what it does when next hidden."""

    def setUp(self):
        portal("start", "--game-page", "/test/host?hidden=1")
        self.addCleanup(portal, "start")
        super().setUp()

    def start_app(self, extra_env=None, binary=None):
        os.makedirs(os.path.dirname(CONF), exist_ok=True)
        with open(CONF, "w") as f:
            f.write("[General]\nHotKey=Ctrl+Alt+Q\n")
        # Where the save dialog proposes to save.
        os.makedirs(DOWNLOADS, exist_ok=True)
        return super().start_app(extra_env, binary)

    def ours_shown(self):
        """Our windows on the desktop, the tray icon's among them."""
        return set(find_windows(pid=self.app.pid))

    def game_painted_blue(self):
        return colour(*self.at((600, 300))) == HOST_BLUE

    def answer_alert(self):
        key("Return")
        wait_report("hidden-alert", "undefined", "the alert answered")

    def answer_save(self):
        key("Return")
        wait_until(lambda: os.path.exists(os.path.join(DOWNLOADS, "hidden.bin")), what="hidden.bin saved", timeout=30)

    def answer_sign_in(self):
        run("xdotool", "type", "--delay", "20", "player")
        key("Tab")
        run("xdotool", "type", "--delay", "20", "secret")
        key("Return")
        wait_report("hidden-signin", "200", "the page's request signed in")

    def full_screen_refused(self):
        wait_report("hidden-fullscreen", "TypeError", "the page's full screen request refused")
        # The window stays where it was, the page drawn in it and never in full screen.
        self.assertEqual(geometry(self.game)[2:], tuple(work_area()[2:]))
        wait_until(lambda: self.game_painted_blue(), what="the page drawn again")
        self.assertEqual(reports("fullscreen"), [])

    def no_window_handed_over(self):
        wait_until(lambda: reports("hidden-open"), what="the page's window.open")
        # A click while shown goes out, after the hidden page's window: that one never did.
        click(*self.at(OPEN))
        wait_until(lambda: any("from=main-click" in a for a in self.opened()), what="the click's window")
        self.assertEqual([a for a in self.opened() if "from=hidden" in a], [])

    def test_held_while_hidden(self):
        game = self.game = self.open_game()
        wait_until(lambda: reports("size"), what="the page up", timeout=30)
        hide_button = lambda: click(geometry(game)[0] + geometry(game)[2] - 550 + HIDE[0], geometry(game)[1] + HIDE[1])
        boss_key = lambda: key("ctrl+alt+q")
        # (what, the page's key, how the game is hidden, the dialog that waits and how it is answered)
        cases = (("alert", "a", boss_key, GAME_TITLE, self.answer_alert),
                 ("download", "d", hide_button, "保存文件", self.answer_save),
                 ("sign-in", "s", boss_key, GAME_TITLE, self.answer_sign_in),
                 ("full screen", "f", hide_button, None, self.full_screen_refused),
                 ("new window", "w", boss_key, None, self.no_window_handed_over))
        for name, letter, hide, dialog, answer in cases:
            with self.subTest(name):
                click(*self.at((600, 300)))
                key(letter)
                wait_report("key", letter, "the key in the page")
                before = self.ours_shown()
                watch = TopLevelWatch()
                hide()
                wait_until(lambda: not is_viewable(game), what="game hidden")
                wait_report("hidden", letter, "the page acting while hidden")
                # It asked: nothing of ours comes onto the desktop meanwhile.
                self.assertTrue(stays(lambda: self.ours_shown() <= before - {game}, 1.5),
                                "shown while hidden: %s" % (self.ours_shown() - before))
                screenshot("hidden-" + letter)
                watch.stop()
                self.assertEqual(self.mapped(watch, game), [], "on the desktop while hidden")
                boss_key()
                wait_until(lambda: is_viewable(game), what="game back")
                if dialog:
                    asked = wait_until(lambda: [w for w in find_windows(dialog, self.app.pid) if w != game],
                                       what="the held %s dialog" % name, timeout=10)[0]
                    wait_until(lambda: active_window() == asked, what="the dialog active")
                    screenshot("hidden-back-" + letter)
                answer()
                if dialog:
                    wait_until(lambda: not is_viewable(asked), what="the dialog answered")

    def mapped(self, watch, game):
        """Our program's windows put on the desktop while watched: mapped on the root, or listed as clients."""
        mask = int(watch.lines[0][1])
        ours = lambda w: int(w) & ~mask == game & ~mask
        listed = None
        found = []
        for line in watch.lines:
            if line[0] == "map" and ours(line[1]):
                found.append("mapped %#x" % int(line[1]))
            elif line[0] == "clients":
                now = {int(w) for w in line[1:] if ours(w)}
                if listed is not None:
                    found += ["listed %#x" % w for w in now - listed]
                listed = now
        return found


if __name__ == "__main__":
    unittest.main()
