"""The executable starts on the desktop, asks before quitting and ends with exit code 0."""
import unittest

from zorvek_e2e import wait_box, DesktopTestCase, close_window, key, screenshot, wait_window, find_windows, wait_until


class AppSmoke(DesktopTestCase):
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

        close_window(launcher)
        wait_box("登录器", app.pid)
        key("Return")  # OK is the default button
        self.assertEqual(app.wait_exit(20), 0)


if __name__ == "__main__":
    unittest.main()
