"""Where OpenGL has no GPU behind it (this X server has none), the program draws without OpenGL at all:
Mesa's software rasteriser is never loaded, and the pages still show. A user's own choice of the drawing
path is kept, which also keeps the OpenGL path of machines with a GPU covered."""
import os
import unittest

from zorvek_e2e import DesktopTestCase, screenshot, wait_launcher_page, wait_until, window_of_size


def loaded_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1].rsplit("/", 1)[-1] for line in f if "/" in line}


def descendants(pid):
    """Command lines (lists of arguments) of every process below pid."""
    children = {}
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % name) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % name, "rb") as f:
                cmdline = f.read().decode(errors="replace").split("\0")
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append((int(name), cmdline))
    found, todo = [], [pid]
    while todo:
        for child, cmdline in children.get(todo.pop(), []):
            found.append(cmdline)
            todo.append(child)
    return found


def switch_values(cmdline, name):
    return {v for arg in cmdline if arg.startswith(name + "=") for v in arg.split("=", 1)[1].split(",")}


class RenderPath(DesktopTestCase):
    def test_opengl_only_where_chosen(self):
        cases = [
            ({}, False),
            ({"QSG_RHI_BACKEND": "opengl"}, True),
        ]
        for env, opengl in cases:
            with self.subTest(env=env):
                app = self.start_app(env)
                launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (1024, 793)), 30,
                                      what="launcher")
                wait_launcher_page(launcher)
                libraries = loaded_libraries(app.pid)
                self.assertEqual("swrast_dri.so" in libraries, opengl, sorted(libraries))
                screenshot("render-path-%s" % ("opengl" if opengl else "software"))
                app.stop()

    def test_hidden_pages_keep_their_timers(self):
        """A page hidden for minutes (the boss key) still has its timers woken every second, as an online
        game's heartbeat needs: every page process runs with the engine's intensive throttling off."""
        app = self.start_app()
        launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (1024, 793)), 30, what="launcher")
        wait_launcher_page(launcher)
        renderers = [c for c in descendants(app.pid) if "--type=renderer" in c]
        self.assertTrue(renderers, descendants(app.pid))
        for cmdline in renderers:
            self.assertIn("IntensiveWakeUpThrottling", switch_values(cmdline, "--disable-features"), cmdline)
        app.stop()


if __name__ == "__main__":
    unittest.main()
