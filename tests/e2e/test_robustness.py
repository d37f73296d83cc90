"""The real program under damaged settings, keyboard changes and a portal that goes away: each case leaves it
running, shows at most the message the program has for it, and loses no stored data.

Runs in a private network namespace (as root, which tools/test.sh runs the tests as) with a portal of its
own on the build's ports, so that the portal can be stopped and started without touching the shared one.
Elsewhere the cases that need that skip, saying why, and the rest use the shared portal."""
import atexit
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

from zorvek_e2e import (BINARY, LAUNCHER_SIZE, press_settings_ok, type_boss_key, App, DesktopTestCase, click, find_windows,
                        geometry, is_viewable, key, launcher_start_point, read_line, run, screenshot, stays, wait_box,
                        wait_launcher_page, wait_title_bar, wait_until, window_of_size, work_area)

BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
GRAB = os.environ.get("ZORVEK_XGRABKEY", "")
ROOT = os.environ.get("ZORVEK_TEST_ROOT", "/tmp")
CONF_DIR = os.path.join(os.environ.get("XDG_CONFIG_HOME", ""), "Brannick", "Zadudur", "Yelmot")
CONF = os.path.join(CONF_DIR, "zt.conf")
PRIVATE_NET = os.environ.get("ZORVEK_PRIVATE_NET") == "1"
PORTAL = os.path.join(os.environ.get("ZORVEK_SOURCE_DIR", ""), "demo", "portal")
PORTAL_LOG = os.path.join(ROOT, "portal.log") if PRIVATE_NET else os.environ.get("ZORVEK_PORTAL_LOG", "")
TITLE = "TamberlyOrrinath"
CONTROL_MOD1 = "12"
NOBODY = 65534


class OwnPortal:
    """The portal of the private network namespace: a child of this process, ended on every way out (a
    case's end, the module's end, SIGTERM from the test's wrapper), so it never outlives the test."""

    def __init__(self):
        self.proc = None

    def start(self):
        self.stop()
        mark = os.path.getsize(PORTAL_LOG) if os.path.exists(PORTAL_LOG) else 0
        log = open(PORTAL_LOG, "a")
        self.proc = subprocess.Popen([sys.executable, "-u", PORTAL, "--base-port", str(BASE)], stdout=log,
                                     stderr=subprocess.STDOUT)
        log.close()

        def ready():
            with open(PORTAL_LOG) as f:
                f.seek(mark)
                return "portal ready" in f.read() or self.proc.poll() is not None
        wait_until(ready, 10, what="own portal ready")
        if self.proc.poll() is not None:
            raise AssertionError("own portal ended with %s" % self.proc.returncode)

    def stop(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self.proc = None


OWN_PORTAL = OwnPortal()


class Refuser:
    """Stands in for the gone portal on the game's port: resets every connection at once, as a server
    that is going down does, and notes when each came, so that the test knows when the program tried."""

    def __init__(self):
        self.times = []
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", BASE))
        self.sock.listen(16)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.times.append(time.monotonic())
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            conn.close()

    def close(self):
        self.sock.shutdown(socket.SHUT_RDWR)
        self.sock.close()
        self.thread.join(5)


def portal(command):
    OWN_PORTAL.start() if command == "start" else OWN_PORTAL.stop()


def portal_lines():
    with open(PORTAL_LOG) as f:
        return [line.split(" ", 2)[2].strip() for line in f if line.startswith(str(BASE) + " ")]


def probe(keysym):
    return run(GRAB, "--probe", keysym, CONTROL_MOD1).strip()


def write_conf(content):
    os.makedirs(CONF_DIR, exist_ok=True)
    with open(CONF, "wb") as f:
        f.write(content)


def conf_bytes():
    with open(CONF, "rb") as f:
        return f.read()


class AppAs(App):
    """The program as an unprivileged user, for whom permissions hold: a copy in the test's folder, which
    that user reaches wherever the build is (under a home of mode 0700, say)."""

    def __init__(self, uid):
        self.log_path = os.path.join(ROOT, "zorvek-%d.log" % time.time_ns())
        self.log = open(self.log_path, "w")
        binary = shutil.copy(BINARY, os.path.join(ROOT, "Zorvek-%d" % uid))
        os.chown(binary, uid, uid)
        os.chmod(binary, 0o755)
        self.proc = subprocess.Popen(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups", binary],
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.started = {}


def on_sigterm(signum, _frame):
    OWN_PORTAL.stop()
    signal.signal(signum, signal.SIG_DFL)
    os.kill(os.getpid(), signum)


def setUpModule():
    if PRIVATE_NET:
        atexit.register(OWN_PORTAL.stop)
        signal.signal(signal.SIGTERM, on_sigterm)
        portal("start")


def tearDownModule():
    if PRIVATE_NET:
        portal("stop")


class Robust(DesktopTestCase):
    """The launcher, its page, the game window and the settings window of one running program."""

    def setUp(self):
        super().setUp()  # no settings at all

    def start(self, as_user=None):
        self.app = AppAs(as_user) if as_user is not None else self.start_app()
        if as_user is not None:
            self.addCleanup(self.app.stop)
        return self.app

    def launcher(self):
        return wait_until(lambda: window_of_size(TITLE, self.app.pid, LAUNCHER_SIZE), what="launcher", timeout=30)

    def start_point(self):
        return launcher_start_point(self.launcher())

    def wait_launcher_page(self):
        wait_launcher_page(self.launcher())

    def game_window(self):
        return window_of_size(TITLE, self.app.pid, work_area()[2:])

    def open_game(self):
        self.wait_launcher_page()
        click(*self.start_point())
        game = wait_until(self.game_window, what="game window", timeout=30)
        wait_title_bar(game)
        return game

    def boxes(self):
        """Message boxes of the program: the error box ("Zorvek") and the quit question."""
        return find_windows("Zorvek", self.app.pid) + find_windows("登录器", self.app.pid)

    def assert_no_box(self):
        self.assertEqual(self.boxes(), [])
        self.assertIsNone(self.app.proc.poll())

    def choose(self, game, keys):
        """Types `keys` into the settings window's field and presses its OK."""
        setup = type_boss_key(self.app.pid, game, keys)
        press_settings_ok(setup)
        return setup

    def refresh(self, game):
        gx, gy, gw, _ = geometry(game)
        click(gx + gw - 550 + 4 + 32, gy + 25 + 9)  # ButtonRefrush

    def error_box_once(self, what, above=None):
        """The designed error box, shown once and answered; the program goes on. With `above`, the box
        belongs to that window, so that it shows in front of it."""
        box = wait_box("Zorvek", self.app.pid)
        screenshot("robust-" + what)
        if above is not None:
            self.assertIn("window id # %s" % hex(above), run("xprop", "-id", str(box), "WM_TRANSIENT_FOR"))
        key("Return")
        wait_until(lambda: not find_windows("Zorvek", self.app.pid), what="error box closed")
        self.assertTrue(stays(lambda: not self.boxes(), 0.5), "another box")
        self.assert_no_box()


class Settings(Robust):
    def test_damaged_file(self):
        # Binary garbage where the settings file should be: read as no boss key, without a message.
        damaged = bytes((i * 7919 + 13) % 256 for i in range(4096))
        write_conf(damaged)
        self.start()
        game = self.open_game()
        self.assertTrue(stays(lambda: not self.boxes(), 1.0), "a box")
        self.assert_no_box()
        # Saving over it would throw it away: the designed write error, and every byte is kept.
        setup = self.choose(game, "ctrl+alt+q")
        self.error_box_once("damaged-file", above=setup)
        self.assertTrue(is_viewable(setup))
        self.assertEqual(conf_bytes(), damaged)
        self.assertEqual(sorted(os.listdir(CONF_DIR)), ["zt.conf"])

    def test_folder_not_writable_then_a_file(self):
        write_conf(b"[General]\nHotKey=Ctrl+Alt+E\n")
        original = conf_bytes()
        for folder, _, files in os.walk(ROOT):
            for name in [folder] + [os.path.join(folder, f) for f in files]:
                os.lchown(name, NOBODY, NOBODY)
        os.chmod(ROOT, 0o755)
        os.chmod(CONF_DIR, 0o555)
        self.start(as_user=NOBODY)
        game = self.open_game()
        wait_until(lambda: probe("e") == "taken", what="stored boss key registered")
        self.assert_no_box()

        # The folder cannot be written: the write error; the stored key and its registration stay.
        setup = self.choose(game, "ctrl+alt+q")
        self.error_box_once("folder-not-writable", above=setup)
        self.assertTrue(is_viewable(setup))
        self.assertEqual(conf_bytes(), original)
        self.assertEqual(probe("e"), "taken")
        self.assertEqual(probe("q"), "free")

        # A file where the folder should be: the error for a key that cannot be made.
        kept = CONF_DIR + ".kept"
        os.rename(CONF_DIR, kept)
        with open(CONF_DIR, "w") as f:
            f.write("not a folder\n")
        sx, sy, _, _ = geometry(setup)
        click(sx + 250 + 35, sy + 67 + 10)
        self.error_box_once("folder-is-a-file", above=setup)
        self.assertTrue(is_viewable(setup))

        # Put right: the same OK stores and registers.
        os.remove(CONF_DIR)
        os.rename(kept, CONF_DIR)
        os.chmod(CONF_DIR, 0o755)
        click(sx + 250 + 35, sy + 67 + 10)
        wait_until(lambda: not is_viewable(setup), what="settings window hidden")
        self.assertIn(b"HotKey=Ctrl+Alt+Q", conf_bytes())
        self.assertEqual(probe("q"), "taken")
        self.assertEqual(probe("e"), "free")
        self.assert_no_box()


class HotKeys(Robust):
    def test_held_elsewhere_then_mapping_change(self):
        # At the game window's start the stored key is held by another program: silently absent.
        write_conf(b"[General]\nHotKey=Ctrl+Alt+W\n")
        other = subprocess.Popen([GRAB, "w", CONTROL_MOD1], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(other.stdout.close)
        self.addCleanup(other.kill)
        self.assertEqual(read_line(other, other.stdout).strip(), "grabbed")
        self.start()
        game = self.open_game()
        self.assertTrue(stays(lambda: not self.boxes(), 1.0), "a box")
        self.assert_no_box()
        key("ctrl+alt+w")  # goes to the other program
        self.assertTrue(stays(lambda: is_viewable(game), 0.5))
        other.stdin.close()
        other.wait(5)
        self.assertEqual(probe("w"), "free")

        # Registered, then the keyboard mapping swaps q and w: the combination follows its key.
        setup = self.choose(game, "ctrl+alt+q")
        wait_until(lambda: not is_viewable(setup), what="settings window hidden")
        self.assertEqual(probe("q"), "taken")
        codes = {}
        for line in run("xmodmap", "-pke").splitlines():
            parts = line.split()
            if len(parts) > 3 and parts[3] in ("q", "w") and parts[3] not in codes:
                codes[parts[3]] = parts[1]
        swap = ["-e", "keycode %s = w W" % codes["q"], "-e", "keycode %s = q Q" % codes["w"]]
        back = ["-e", "keycode %s = q Q" % codes["q"], "-e", "keycode %s = w W" % codes["w"]]
        self.addCleanup(run, "xmodmap", *back)
        run("xmodmap", *swap)
        wait_until(lambda: probe("w") == "free" and probe("q") == "taken", what="grab moved with the key")
        key("ctrl+alt+q")
        wait_until(lambda: not is_viewable(game), what="hidden by the moved key", timeout=5)
        key("ctrl+alt+q")
        wait_until(lambda: is_viewable(game), what="shown by the moved key", timeout=5)
        run("xmodmap", *back)
        wait_until(lambda: probe("w") == "free" and probe("q") == "taken", what="grab moved back")
        self.assert_no_box()


@unittest.skipUnless(PRIVATE_NET, "needs a private network namespace (root) to stop the portal")
class PortalDown(Robust):
    refuser = None

    def tearDown(self):
        # The refuser holds the portal's port: it goes first, whatever the case's end.
        if self.refuser is not None and self.refuser.sock.fileno() != -1:
            self.refuser.close()
        portal("start")  # for whatever runs next

    def test_launcher_and_game_page_recover(self):
        # No portal at start: the launcher shows with the engine's error page, and nothing else.
        portal("stop")
        self.start()
        self.launcher()
        self.assertTrue(stays(lambda: not self.boxes(), 4.0), "a box")
        screenshot("robust-portal-down-launcher")
        self.assert_no_box()
        self.app.stop()

        # Back: the next start of the launcher shows its page.
        portal("start")
        self.start()
        self.wait_launcher_page()

        # Gone when the game starts: the game window shows the error page, and nothing else. The refuser
        # stands in for the portal from the first try on, so the program's tries are all counted, however
        # late the window comes on a busy machine.
        portal("stop")
        self.refuser = refuser = Refuser()
        connections = refuser.times
        click(*self.start_point())
        game = wait_until(self.game_window, what="game window", timeout=30)
        self.assertTrue(stays(lambda: not self.boxes(), 2.0), "a box")
        screenshot("robust-portal-down-game")
        self.assert_no_box()

        # Back again: Refresh brings the game, long before the program would try again by itself. The
        # program's tries come further and further apart, each wait twice the last: once two are 7 s apart,
        # the next is twice that away, time enough to bring the portal back and click even on a busy
        # machine. An engine may open several connections for one try, retrying a reset one at once by itself.
        def tries():
            times = list(connections)
            return [t for i, t in enumerate(times) if i == 0 or t - times[i - 1] > 1.0]
        try:
            wait_until(lambda: len(tries()) >= 2 and tries()[-1] - tries()[-2] >= 7, timeout=40,
                       what="tries far apart")
        except AssertionError:
            print("the program's tries, s after the first:", [round(t - connections[0], 1) for t in connections],
                  file=sys.stderr)
            raise
        next_try = tries()[-1] + 2 * (tries()[-1] - tries()[-2])
        refuser.close()
        portal("start")
        requested = len(portal_lines())
        self.refresh(game)
        wait_until(lambda: "/ztweb/start.php?server=1" in portal_lines()[requested:], what="game page requested")
        self.assertLess(time.monotonic(), next_try - 1, "the game page came only with a try of the program's own")
        wait_title_bar(game)
        screenshot("robust-portal-back-game")
        self.assertTrue(is_viewable(game))
        self.assert_no_box()


def main():
    # As root, the test takes a network namespace of its own, where the build's portal ports are free.
    if not PRIVATE_NET and os.geteuid() == 0 and shutil.which("unshare") and shutil.which("ip"):
        env = dict(os.environ, ZORVEK_PRIVATE_NET="1")
        os.execvpe("unshare", ["unshare", "--net", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
                               sys.executable] + sys.argv, env)
    if not PRIVATE_NET:
        print("PortalDown skipped: it needs root and ip (iproute2, tools/deps.sh) for a network namespace of its "
              "own; tools/test.sh runs the tests as root", file=sys.stderr)
    unittest.main()


if __name__ == "__main__":
    main()
