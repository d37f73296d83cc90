"""A game page hidden for longer than chromium lets a hidden page's timers run: one case of more than
5 minutes, its own test (label "long")."""
import re
import unittest

from zorvek_e2e import click, geometry, is_viewable, wait_until

from chromium_e2e import HIDE, PORTAL_LOG, frame_reports, portal
from chromium_window import ChromiumWindow


class ChromiumHiddenForLong(ChromiumWindow):
    """A game hidden for long keeps its timers. Chromium holds a hidden page's timers back from 5 minutes
    after it was hidden; its own setting for that time (IntensiveWakeUpThrottling:grace_period_seconds)
    does not shorten it, so the case waits the 5 minutes."""

    GRACE = 300

    def setUp(self):
        portal("start", "--start-page", "frames-canvas")
        self.addCleanup(portal, "start")
        super().setUp()

    def test_reports_while_hidden(self):
        game = self.open_game()

        def hidden_reports():
            """The page's clock (s) at each of its reports while hidden."""
            with open(PORTAL_LOG) as f:
                return [int(re.search(r"&at=(\d+)", l).group(1)) / 1000 for l in f
                        if " /ztweb/beacon?" in l and "page=canvas" in l and "vis=hidden" in l]
        wait_until(lambda: len(frame_reports()) >= 2, what="the game's reports", timeout=60)
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - 550 + HIDE[0], gy + HIDE[1])
        wait_until(lambda: not is_viewable(game), what="game window hidden")
        hidden = wait_until(hidden_reports, what="a report of the hidden page")[0]

        # Held back, the reports past the 5 minutes would come a minute apart, or not at all.
        def late():
            return [t for t in hidden_reports() if t > hidden + self.GRACE]

        def gaps():
            return [round(b - a, 1) for a, b in zip(late(), late()[1:])]
        wait_until(lambda: len(late()) >= 30, what=lambda: "reports past the grace, gaps %s" % gaps(),
                   timeout=self.GRACE + 60)
        self.assertLess(max(gaps()), 5, "reports of the hidden game past the grace")


if __name__ == "__main__":
    unittest.main()
