"""The executable starts on the desktop, installs its shortcut once, asks before quitting and ends with
exit code 0."""
import filecmp
import os
import unittest

from zorvek_e2e import (DesktopTestCase, close_window, find_windows, key, screenshot, wait_box, wait_until,
                        wait_window)

DESKTOP_ENTRY = os.path.join(os.environ.get("HOME", ""), "Desktop", "TamberlyOrrinath.desktop")
COPY = "/opt/TamberlyOrrinath/Zorvek"  # a private, empty /opt of this test's own (tests/env/isolated.sh)


def page_process_started(pid):
    """Whether the program has started its browser: it does so in the same step as the shortcut installer,
    right before it, so that the installer has run by the next input the program reads."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = f.read().split()
    except OSError:
        return False
    for child in children:
        try:
            with open("/proc/%s/comm" % child) as f:
                if f.read().strip().startswith("chromium"):
                    return True
        except OSError:
            pass
    return False


class AppSmoke(DesktopTestCase):
    def quit(self, app, launcher):
        close_window(launcher)
        wait_box("登录器", app.pid)
        key("Return")  # OK is the default button
        self.assertEqual(app.wait_exit(30), 0)

    def test_quit_box_cancel_then_ok(self):
        app = self.start_app()
        launcher = wait_window("TamberlyOrrinath", app.pid)
        screenshot("smoke-launcher")

        close_window(launcher)
        wait_box("登录器", app.pid)
        screenshot("smoke-quit-box")
        key("Escape")  # Cancel
        wait_until(lambda: not find_windows("登录器", app.pid), what="quit box gone")
        self.assertIsNone(app.proc.poll())
        self.assertTrue(find_windows("TamberlyOrrinath", app.pid))
        self.quit(app, launcher)

    def test_first_start_installs_second_changes_nothing(self):
        app = self.start_app()
        launcher = wait_window("TamberlyOrrinath", app.pid)
        wait_until(lambda: os.path.exists(DESKTOP_ENTRY), what="desktop entry")
        with open(DESKTOP_ENTRY) as f:
            entry = f.read()
        self.assertIn('Exec="%s"' % COPY, entry)
        self.assertTrue(filecmp.cmp(COPY, os.environ["ZORVEK_BINARY"], shallow=False))
        self.assertTrue(os.access(DESKTOP_ENTRY, os.X_OK))
        self.quit(app, launcher)

        before = {p: os.stat(p).st_mtime_ns for p in (DESKTOP_ENTRY, COPY)}
        app = self.start_app()
        launcher = wait_window("TamberlyOrrinath", app.pid)
        wait_until(lambda: page_process_started(app.pid), what="the page and the installer started")
        self.quit(app, launcher)
        self.assertEqual({p: os.stat(p).st_mtime_ns for p in (DESKTOP_ENTRY, COPY)}, before)


if __name__ == "__main__":
    unittest.main()
