"""Helpers for driving the real Zorvek executable on the test desktop with real X input."""
import glob
import os
import re
import select
import signal
import shutil
import subprocess
import time
import unittest

BINARY = os.environ.get("ZORVEK_BINARY", "")
SHOTS = os.environ.get("ZORVEK_SHOTS") or os.path.join(os.environ.get("ZORVEK_TEST_ROOT", "/tmp"), "shots")


def run(*args, check=True, timeout=20):
    return subprocess.run(args, check=check, capture_output=True, text=True, timeout=timeout).stdout


def run_input(*args, check=True, timeout=20):
    """An xdotool command of input: on weston's desktop to the display weston takes its input from
    (tests/env/desktop.sh), elsewhere to the test desktop's own."""
    env = dict(os.environ)
    if os.environ.get("ZORVEK_INPUT_DISPLAY"):
        env["DISPLAY"] = os.environ["ZORVEK_INPUT_DISPLAY"]
    return subprocess.run(args, check=check, capture_output=True, text=True, timeout=timeout, env=env).stdout


def wait_until(predicate, timeout=20.0, interval=0.1, what="condition"):
    """predicate()'s first true value; `what` may be a function, which then says at the timeout what is
    there instead."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + (what() if callable(what) else what))


def read_line(proc, stream, timeout=20.0):
    """The next line `proc` writes on `stream`, a pipe of its, within `timeout` seconds: the line must come in
    one write, as a flushed print's does."""
    if not select.select([stream], [], [], timeout)[0]:
        state = "still running" if proc.poll() is None else "ended with %s" % proc.returncode
        raise AssertionError("no line from %s in %ss: %s" % (" ".join(proc.args), timeout, state))
    return stream.readline()


def stays(predicate, seconds, interval=0.1):
    """True when predicate() holds at every look for `seconds`: for what must not happen."""
    end = time.monotonic() + seconds
    while True:
        if not predicate():
            return False
        if time.monotonic() >= end:
            return True
        time.sleep(interval)


def settled(grab, changed_from=None, timeout=10.0, still=0.3):
    """grab()'s result once it differs from `changed_from` (when given) and then stays the same for
    `still` seconds: a picture after a change has been painted to the end."""
    end = time.monotonic() + timeout
    last, since = grab(), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.05)
        now = grab()
        if now != last:
            last, since = now, time.monotonic()
        elif (changed_from is None or now != changed_from) and time.monotonic() - since >= still:
            return now
    raise AssertionError("picture did not %s" % ("settle" if changed_from is None else "change and settle"))


def managed_clients():
    """The windows the window manager manages (_NET_CLIENT_LIST): what a taskbar lists."""
    out = run("xprop", "-root", "_NET_CLIENT_LIST", check=False)
    return {int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)}


def browser_windows_on_desktop():
    """Windows of a program's browser that stand on the desktop of their own, not inside ours: managed
    by the window manager, or shown straight on the root."""
    out = run("xdotool", "search", "--class", "^ZorvekPage", check=False)
    ours = {int(w) for w in out.split()}
    root_children = run("xwininfo", "-root", "-children", check=False)
    on_root = {int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", root_children, re.M)}
    return sorted(w for w in ours if w in managed_clients() or (w in on_root and is_viewable(w)))


def find_windows(name=None, pid=None, visible=True):
    """Windows with exactly this title (compared here: xdotool's patterns mishandle non-ASCII)."""
    args = ["xdotool", "search"]
    if visible:
        args.append("--onlyvisible")
    if pid is not None:
        # Without --all a window matching either condition is listed, another program's too.
        args += ["--all", "--pid", str(pid)]
    args += ["--name", "."]
    found = []
    for w in run(*args, check=False).split():
        w = int(w)
        if name is not None and run("xdotool", "getwindowname", str(w), check=False).rstrip("\n") != name:
            continue
        # The tray icon's little window carries a title too; it is not one of the program's windows.
        g = geometry_or_none(w)
        if g is not None and min(g[2:]) > 40:
            found.append(w)
    return found


class ManagedWindows:
    """Every window the window manager takes on while it runs: it lists each one in _NET_CLIENT_LIST from
    the moment it is mapped, also a window whose program has ended since."""

    def __init__(self):
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                                     stdout=subprocess.PIPE, text=True)
        self.seen = set()
        self.add(self.proc.stdout.readline())
        self.before = set(self.seen)  # the list as it was at the start

    def add(self, line):
        self.seen.update(int(w, 16) for w in re.findall(r"0x[0-9a-f]+", line))

    def new_ones(self):
        """Windows taken on since the start, once the spy has stopped."""
        if self.proc.poll() is None:
            self.proc.terminate()
            out, _ = self.proc.communicate(10)
            for line in out.splitlines():
                self.add(line)
        return self.seen - self.before


def window_of_size(name, pid, size):
    """The window with this title and size (w, h), or None; one that goes away meanwhile is not there."""
    for w in find_windows(name, pid):
        g = geometry_or_none(w)
        if g is not None and g[2:] == tuple(size):
            return w
    return None


def small_windows(pid, largest=40):
    """Visible windows of the process no larger than `largest` either way: its tray icon."""
    found = []
    for w in run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ".", check=False).split():
        g = geometry_or_none(int(w))
        if g is not None and max(g[2:]) <= largest:
            found.append(int(w))
    return found


def wait_window(name, pid=None, timeout=30.0, visible=True):
    return wait_until(lambda: find_windows(name, pid, visible), timeout, what="window %r" % name)[0]


def geometry(window):
    """Frame-less outer geometry of a window as (x, y, w, h) in root coordinates."""
    g = geometry_or_none(window)
    if g is None:
        raise AssertionError("window %#x is gone" % window)
    return g


def geometry_or_none(window):
    """As geometry(), or None for a window that no longer exists (it may go between a search and this)."""
    out = run("xdotool", "getwindowgeometry", "--shell", str(window), check=False)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
    except (KeyError, ValueError):
        return None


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


def grab(x, y, w, h):
    """The screen's pixels in that rectangle, as raw bytes: for comparing pictures."""
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "rgb:-"],
                          capture_output=True, check=True, timeout=20).stdout


def root_pixel(x, y):
    """The colour on screen at (x, y) as an (r, g, b) tuple."""
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "txt:-"],
                         capture_output=True, text=True, check=True, timeout=20).stdout
    m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in m.groups())


def pointer():
    out = run_input("xdotool", "getmouselocation", "--shell")
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def move_pointer(x, y):
    """Moves the pointer and waits until the server has it there. xdotool's --sync waits for a motion,
    which never comes when the pointer is already there (it gives up after about 15 s): skip it then."""
    if pointer() == (x, y):
        return
    run_input("xdotool", "mousemove", "--sync", str(x), str(y))


def click(x, y, button=1):
    move_pointer(x, y)
    time.sleep(0.05)
    run_input("xdotool", "click", str(button))


LAUNCHER_SIZE = (1024, 793)
LAUNCHER_PAGE = (312, 229)  # where the launcher page's (0, 0) lies in the launcher
PAGE_START = (534, 396)  # the page's gold start link, in page coordinates (demo/pages/launcher.html)


def launcher_start_point(launcher):
    x, y, _, _ = geometry(launcher)
    return x + LAUNCHER_PAGE[0] + PAGE_START[0], y + LAUNCHER_PAGE[1] + PAGE_START[1]


def wait_launcher_page(launcher, timeout=30.0):
    """Waits until the launcher shows its page, painted to the end: the start link's gold where the
    background is black, then a picture that stays."""
    start = launcher_start_point(launcher)
    wait_until(lambda: sum(root_pixel(*start)) > 200, what="launcher page shown", timeout=timeout)
    x, y, w, h = geometry(launcher)
    settled(lambda: grab(x, y, w, h))


def wait_title_bar(window):
    """Waits until the game window's title bar buttons (its right piece, 550 x 50) are painted and stay;
    the page below them may move all the time."""
    x, y, w, _ = geometry(window)
    settled(lambda: grab(x + w - 550, y, 550, 40))


def active_window():
    return int(run("xdotool", "getactivewindow", check=False).strip() or 0)


def wait_box(name, pid, timeout=20.0):
    """A message box that is shown and has the keyboard focus."""
    box = wait_window(name, pid, timeout)
    wait_until(lambda: active_window() == box, timeout, what="%r active" % name)
    time.sleep(0.1)
    return box


def key(*keys):
    run_input("xdotool", "key", *keys)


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


def process_tree(pid):
    """The process and every process under it, as they are now: the program's browser is its own."""
    children = {}
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(stat.split("/")[2]))
    tree, todo = set(), [pid]
    while todo:
        each = todo.pop()
        tree.add(each)
        todo.extend(children.get(each, []))
    return tree


def process_start(pid):
    """The start time of a live process (a zombie counts as gone), which with its pid names it; else None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] in ("Z", "X") else fields[19]


class App:
    """The real executable, started in the test's own environment; ended only by its own pid, and the
    processes it started (its browser) by theirs."""

    def __init__(self, extra_env=None, binary=None):
        """extra_env: variables to set; None as a value unsets one. binary: another build's, not this one's."""
        env = dict(os.environ)
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        self.log_path = os.path.join(os.environ.get("ZORVEK_TEST_ROOT", "/tmp"), "zorvek-%d.log" % time.time_ns())
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([binary or BINARY], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.started = {}  # the processes under it seen so far, by pid: their start times

    @property
    def pid(self):
        return self.proc.pid

    def note_processes(self):
        for pid in process_tree(self.pid) - {self.pid} - set(self.started):
            start = process_start(pid)
            if start is not None:
                self.started[pid] = start

    def wait_exit(self, timeout=20):
        end = time.monotonic() + timeout
        while True:
            # Its browser outlives it for a moment, no longer under it then.
            self.note_processes()
            try:
                return self.proc.wait(0.1)
            except subprocess.TimeoutExpired:
                if time.monotonic() >= end:
                    raise AssertionError("pid %d still runs after %s s; its output ends: %s"
                                         % (self.pid, timeout, self.output()[-500:])) from None

    def left_behind(self):
        return sorted(pid for pid, start in self.started.items() if process_start(pid) == start)

    def output(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.note_processes()
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.log.close()
        # Its browser ends after it, still writing its profile in the home the next case starts afresh.
        try:
            wait_until(lambda: not self.left_behind(), 15, what=lambda: "the program's processes %s to end"
                       % self.left_behind())
        finally:
            for pid in self.left_behind():
                os.kill(pid, signal.SIGKILL)


ROOT = os.environ.get("ZORVEK_TEST_ROOT", "")
HOME = os.environ.get("HOME", "")
# The test's home as tests/env/isolated.sh made it, before any case ran: each case starts from it.
HOME_AS_MADE = os.path.join(ROOT, "home-as-made")
if ROOT and HOME.startswith(ROOT + os.sep) and not os.path.exists(HOME_AS_MADE):
    shutil.copytree(HOME, HOME_AS_MADE, symlinks=True)


def private_opt():
    """True when /opt is the test's own empty tmpfs (tests/env/isolated.sh, as root)."""
    with open("/proc/self/mountinfo") as f:
        return any(line.split()[4] == "/opt" and " zorvek-opt " in line for line in f)


def reset_keyboard():
    state = os.environ.get("ZORVEK_DESKTOP_STATE")
    if state:
        run(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "env", "desktop.sh"),
            "reset-keyboard", state)


class DesktopTestCase(unittest.TestCase):
    """Each case starts from the same state, whatever ran before it: the home as it was made, an empty
    /opt, an opened-address log of its own, the desktop's keyboard layout with no lock key on."""

    def setUp(self):
        if ROOT and os.path.isdir(HOME_AS_MADE):
            # A page process or browser of the last case's program may still be writing its cache or profile
            # as it ends, even between the old home's removal and the new one's copy.
            def fresh_home():
                shutil.rmtree(HOME, ignore_errors=True)
                try:
                    shutil.copytree(HOME_AS_MADE, HOME, symlinks=True)
                    return True
                except (FileExistsError, shutil.Error):
                    return False
            wait_until(fresh_home, 10, what="old home replaced")
        if private_opt():
            for entry in os.listdir("/opt"):
                path = os.path.join("/opt", entry)
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        if ROOT:
            log = os.path.join(ROOT, "opened-%s.log" % ".".join(self.id().split(".")[-2:]))
            open(log, "w").close()
            os.environ["ZORVEK_OPENED_LOG"] = log
        reset_keyboard()

    def opened(self):
        """Addresses handed to the desktop's browser during this case, in order."""
        with open(os.environ["ZORVEK_OPENED_LOG"]) as f:
            return f.read().split()

    def start_app(self, extra_env=None, binary=None):
        app = App(extra_env, binary)
        self.addCleanup(app.stop)
        return app


class OwnDesktop:
    """Mixed into a test class whose cases need a desktop unlike the standard one: the class starts its
    own with DESKTOP_OPTIONS (tests/env/desktop.sh start options) and ends it after its last case."""

    DESKTOP_OPTIONS = ()
    DESKTOP_NAME = "own-desktop"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop_state = os.path.join(ROOT or "/tmp", cls.DESKTOP_NAME)
        cls.saved_env = {name: os.environ.get(name) for name in ("DISPLAY", "ZORVEK_DESKTOP_STATE", "QT_QPA_PLATFORM",
                                                                 "ZORVEK_INPUT_DISPLAY")}
        try:
            subprocess.run([DESKTOP_SH, "start", cls.desktop_state, *cls.DESKTOP_OPTIONS], check=True,
                           capture_output=True, text=True, timeout=60)
        except subprocess.CalledProcessError as e:
            raise AssertionError("desktop %s did not start: %s" % (" ".join(cls.DESKTOP_OPTIONS), e.stderr))
        with open(os.path.join(cls.desktop_state, "display")) as f:
            os.environ["DISPLAY"] = f.read().strip()
        os.environ["ZORVEK_DESKTOP_STATE"] = cls.desktop_state
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        # weston's desktop takes its input on a display of its own.
        input_display = os.path.join(cls.desktop_state, "input-display")
        if os.path.exists(input_display):
            with open(input_display) as f:
                os.environ["ZORVEK_INPUT_DISPLAY"] = f.read().strip()

    @classmethod
    def tearDownClass(cls):
        subprocess.run([DESKTOP_SH, "stop", cls.desktop_state], check=False, capture_output=True, timeout=60)
        for name, value in cls.saved_env.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        super().tearDownClass()


DESKTOP_SH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "env", "desktop.sh")
