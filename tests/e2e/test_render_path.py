"""Where OpenGL has no GPU behind it (this X server has none), the program draws without OpenGL at all:
Mesa's software rasteriser is never loaded, and the pages still show. A user's own choice of the drawing
path is kept, which also keeps the OpenGL path of machines with a GPU covered."""
import unittest

from zorvek_e2e import DesktopTestCase, screenshot, wait_launcher_page, wait_until, window_of_size


def loaded_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1].rsplit("/", 1)[-1] for line in f if "/" in line}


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


if __name__ == "__main__":
    unittest.main()
