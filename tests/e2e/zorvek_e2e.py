"""Helpers for driving the real Zorvek executable on the test desktop with real X input."""
import os
import re
import subprocess
import time
import unittest

BINARY = os.environ.get("ZORVEK_BINARY", "")
SHOTS = os.environ.get("ZORVEK_SHOTS") or os.path.join(os.environ.get("ZORVEK_TEST_ROOT", "/tmp"), "shots")


def run(*args, check=True, timeout=20):
    return subprocess.run(args, check=check, capture_output=True, text=True, timeout=timeout).stdout


def wait_until(predicate, timeout=20.0, interval=0.1, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


def find_windows(name=None, pid=None, visible=True):
    """Windows with exactly this title (compared here: xdotool's patterns mishandle non-ASCII)."""
    args = ["xdotool", "search"]
    if visible:
        args.append("--onlyvisible")
    if pid is not None:
        args += ["--pid", str(pid)]
    args += ["--name", "."]
    found = []
    for w in run(*args, check=False).split():
        w = int(w)
        if name is not None and run("xdotool", "getwindowname", str(w), check=False).rstrip("\n") != name:
            continue
        # The tray icon's little window carries a title too; it is not one of the program's windows.
        if min(geometry(w)[2:]) > 40:
            found.append(w)
    return found


def wait_window(name, pid=None, timeout=30.0, visible=True):
    return wait_until(lambda: find_windows(name, pid, visible), timeout, what="window %r" % name)[0]


def geometry(window):
    """Frame-less outer geometry of a window as (x, y, w, h) in root coordinates."""
    out = run("xdotool", "getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def is_viewable(window):
    out = run("xwininfo", "-id", str(window), check=False)
    return "IsViewable" in out


def work_area():
    out = run("xprop", "-root", "_NET_WORKAREA")
    nums = [int(n) for n in re.findall(r"-?\d+", out.split("=", 1)[1])][:4]
    return tuple(nums)


def screenshot(name):
    os.makedirs(SHOTS, exist_ok=True)
    path = os.path.join(SHOTS, name + ".png")
    run("import", "-window", "root", path)
    return path


def pixel(path, x, y):
    out = run("convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:")
    return out.strip()


def root_pixel(x, y):
    """The colour on screen at (x, y) as an (r, g, b) tuple."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in m.groups())


def click(x, y, button=1):
    run("xdotool", "mousemove", "--sync", str(x), str(y))
    time.sleep(0.05)
    run("xdotool", "click", str(button))


def active_window():
    return int(run("xdotool", "getactivewindow", check=False).strip() or 0)


def wait_box(name, pid, timeout=20.0):
    """A message box that is shown and has the keyboard focus."""
    box = wait_window(name, pid, timeout)
    wait_until(lambda: active_window() == box, timeout, what="%r active" % name)
    time.sleep(0.1)
    return box


def key(*keys):
    run("xdotool", "key", *keys)


def close_window(window):
    """A close request from the desktop, as the window manager's close button sends it."""
    run("wmctrl", "-i", "-c", hex(window))


def type_boss_key(pid, game, keys):
    """Opens the settings window from the game window's boss-key button and types `keys` into its field."""
    gx, gy, gw, _ = geometry(game)
    click(gx + gw - 550 + 441 + 36, gy + 27 + 8)  # ButtonBoss, on the title bar's right piece
    setup = wait_window("setupWin", pid)
    sx, sy, _, _ = geometry(setup)
    click(sx + 129 + 57, sy + 66 + 11)  # HotKey1
    key(keys)
    time.sleep(0.3)
    return setup


def press_settings_ok(setup):
    sx, sy, _, _ = geometry(setup)
    click(sx + 250 + 35, sy + 67 + 10)  # ExImageButton1


class App:
    """The real executable, started in the test's own environment; ended only by its own pid."""

    def __init__(self, extra_env=None):
        env = dict(os.environ)
        env.update(extra_env or {})
        self.log_path = os.path.join(os.environ.get("ZORVEK_TEST_ROOT", "/tmp"), "zorvek-%d.log" % time.time_ns())
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([BINARY], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.proc.pid

    def wait_exit(self, timeout=20):
        return self.proc.wait(timeout)

    def output(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.log.close()


class DesktopTestCase(unittest.TestCase):
    def start_app(self, extra_env=None):
        app = App(extra_env)
        self.addCleanup(app.stop)
        return app
