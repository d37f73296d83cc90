"""Without chromium on PATH the program shows no window of its own: a box says which package to install,
and once it is answered the program ends with a non-zero code."""
import os
import tempfile
import unittest

from zorvek_e2e import (DesktopTestCase, ManagedWindows, click, find_windows, geometry, key, run, screenshot,
                        wait_box, wait_until)

TEXT = "找不到 Chromium 浏览器，游戏页面无法显示。请安装软件包 chromium 后再启动。"


def clipboard():
    return run("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING", check=False)


class NoChromium(DesktopTestCase):
    def test_says_what_to_install_and_ends(self):
        bare = tempfile.mkdtemp(prefix="bare-path-", dir=os.environ.get("ZORVEK_TEST_ROOT") or None)
        windows = ManagedWindows()
        self.addCleanup(windows.new_ones)
        app = self.start_app({"PATH": bare})
        box = wait_until(lambda: find_windows("登录器", app.pid),
                         30, what=lambda: "the box; the program's windows are %s, %s" % (
                             [run("xdotool", "getwindowname", str(w), check=False).strip()
                              for w in find_windows(pid=app.pid)],
                             "still running" if app.proc.poll() is None else "ended with %s" % app.proc.returncode))[0]
        wait_box("登录器", app.pid)
        screenshot("no-chromium")
        # Its text can be selected (the package's name, for a terminal): copied whole, it is the box's text.
        x, y, w, h = geometry(box)
        click(x + w * 3 // 4, y + h // 4)
        key("ctrl+a", "ctrl+c")
        wait_until(lambda: clipboard() == TEXT, 10, what=lambda: "the box's text, not %r" % clipboard())
        key("Return")
        code = app.wait_exit(20)
        self.assertNotEqual(code, 0, app.output())
        # The box, and nothing else of ours ever on the desktop (no launcher, no blank window).
        self.assertEqual(windows.new_ones(), {box})


if __name__ == "__main__":
    unittest.main()
