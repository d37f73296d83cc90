"""The test environment's own scripts: the desktop and its options, the wrapper of every test, the portal."""
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DESKTOP = os.path.join(HERE, "desktop.sh")
ISOLATED = os.path.join(HERE, "isolated.sh")
PORTAL = os.path.join(HERE, "portal.sh")
WITH_IM = os.path.join(HERE, "with-im.sh")


def run(*args, env=None, timeout=60):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)


def wait_until(predicate, timeout=10.0, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def read(path):
    with open(path) as f:
        return f.read()


def alive(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            return "\nState:\tZ" not in f.read()
    except FileNotFoundError:
        return False


class Desktop(unittest.TestCase):
    def setUp(self):
        self.state = tempfile.mkdtemp(prefix="desktop-", dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, self.state, True)
        self.addCleanup(run, DESKTOP, "stop", self.state)

    def x(self, *args):
        display = read(os.path.join(self.state, "display")).strip()
        return run(*args, env=dict(os.environ, DISPLAY=display)).stdout

    def test_options(self):
        cases = [
            ([], {"size": "1280x1024", "heads": 1, "layout": "us", "panel": True, "compositor": False, "wm": "Openbox"}),
            # The other window managers, each with the panel's strut in its work area.
            (["--wm", "xfwm4"], {"size": "1280x1024", "heads": 1, "layout": "us", "panel": True, "compositor": False,
                                 "wm": "Xfwm4"}),
            (["--wm", "kwin"], {"size": "1280x1024", "heads": 1, "layout": "us", "panel": True, "compositor": False,
                                "wm": "KWin"}),
            (["--screens", "2", "--size", "1024x768", "--panel", "none", "--layout", "fr", "--compositor", "on"],
             {"size": "1024x768", "heads": 2, "layout": "fr", "panel": False, "compositor": True}),
            # Monitors side by side, of their own sizes.
            (["--server", "xorg", "--screens", "2", "--size", "1024x768,1280x1024"],
             {"size": "2304x1024", "heads": 2, "layout": "us", "panel": True, "compositor": False,
              "head": "head #1: 1280x1024 @ 1024,0"}),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                started = run(DESKTOP, "start", self.state, *args)
                self.assertEqual(started.returncode, 0, started.stderr)
                pids = [int(line.split()[0]) for line in read(os.path.join(self.state, "pids")).splitlines()]
                self.assertTrue(all(alive(p) for p in pids))
                self.assertIn("dimensions:    %s pixels" % want["size"], self.x("xdpyinfo"))
                if want["heads"] > 1:
                    heads = re.findall(r"head #\d+", self.x("xdpyinfo", "-ext", "XINERAMA"))
                    self.assertEqual(len(heads), want["heads"])
                if "head" in want:
                    self.assertIn(want["head"], self.x("xdpyinfo", "-ext", "XINERAMA"))
                self.assertRegex(self.x("setxkbmap", "-query"), r"layout:\s+%s\n" % want["layout"])
                w, h = (int(v) for v in want["size"].split("x"))
                area = [int(v) for v in re.findall(r"\d+", self.x("xprop", "-root", "_NET_WORKAREA"))[:4]]
                self.assertEqual(area[2] * area[3] < w * h, want["panel"], area)
                self.assertEqual('"picom"' in self.x("xwininfo", "-root", "-children"), want["compositor"])
                if "wm" in want:
                    check = re.search(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")).group(0)
                    self.assertIn('"%s"' % want["wm"], self.x("xprop", "-id", check, "_NET_WM_NAME"))
                # Lock keys left on by a test are turned off again.
                self.x("xdotool", "key", "Caps_Lock")
                self.assertEqual(run(DESKTOP, "reset-keyboard", self.state).returncode, 0)
                self.assertRegex(self.x("xset", "q"), r"Caps Lock:\s+off")

                if "--server" in args:
                    # Nothing of the machine's: no console or VT, no input device, no graphics card.
                    server = pids[0]
                    opened = [os.readlink("/proc/%d/fd/%s" % (server, fd)) for fd in os.listdir("/proc/%d/fd" % server)]
                    self.assertEqual([f for f in opened if re.match(r"/dev/(tty|console|vc|input|dri)", f)], [])
                    log = read(os.path.join(self.state, "xorg.log"))
                    self.assertIn("Not automatically adding devices", log)
                    self.assertNotRegex(log, r"/dev/(tty|input|dri)|using VT")

                self.assertEqual(run(DESKTOP, "stop", self.state).returncode, 0)
                self.assertFalse(any(alive(p) for p in pids))
                self.assertFalse(os.path.exists(os.path.join(self.state, "pids")))

    def test_stop_spares_a_process_that_is_not_its_own(self):
        # A recorded pid that names another process now (same pid, other start time) is left alone.
        stranger = subprocess.Popen(["sleep", "30"])
        self.addCleanup(stranger.wait)
        self.addCleanup(stranger.kill)
        with open(os.path.join(self.state, "pids"), "w") as f:
            f.write("%d 1\n" % stranger.pid)
        self.assertEqual(run(DESKTOP, "stop", self.state).returncode, 0)
        self.assertIsNone(stranger.poll())

    def test_bad_option_is_refused(self):
        self.assertEqual(run(DESKTOP, "start", self.state, "--panel", "kde").returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.state, "display")))


class Isolated(unittest.TestCase):
    """The wrapper: the test as a child, its folder removed afterwards, its processes ended."""

    def wrapped(self, script, *options, env=None, signal_after=None):
        """Runs `script` under isolated.sh; returns (exit code, the test's folder, pid of a `sleep` it left)."""
        marks = tempfile.mkdtemp(dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, marks, True)
        body = 'echo "$ZORVEK_TEST_ROOT" >%s/root; sleep 60 & echo $! >%s/left; %s' % (marks, marks, script)
        proc = subprocess.Popen([ISOLATED, *options, "--", "sh", "-c", body], env=env)
        if signal_after is not None:
            wait_until(lambda: os.path.exists(os.path.join(marks, "left")), what="test started")
            time.sleep(signal_after)
            proc.send_signal(signal.SIGTERM)
        code = proc.wait(30)
        root = read(os.path.join(marks, "root")).strip()
        left = int(read(os.path.join(marks, "left")))
        return code, root, left

    def test_cleanup_on_every_way_out(self):
        cases = [
            ("exit code passed on", "exit 3", [], None, 3),
            ("SIGTERM forwarded", "sleep 60", [], 0.2, 128 + signal.SIGTERM),
            ("own time limit", "sleep 60", ["--timeout", "1"], None, 128 + signal.SIGTERM),
        ]
        for name, script, options, signal_after, code in cases:
            with self.subTest(name):
                got, root, left = self.wrapped(script, *options, signal_after=signal_after)
                self.assertEqual(got, code)
                self.assertTrue(root.startswith(os.environ.get("TMPDIR", "/tmp") + "/zorvek-test."), root)
                self.assertFalse(os.path.exists(root))
                self.assertFalse(alive(left), "a process of the test outlived it")

    def test_own_desktop_ended_on_timeout(self):
        # A desktop the test started in a session of its own, out of its process group: ended by the
        # pids it recorded when the test runs out of time.
        marks = tempfile.mkdtemp(dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, marks, True)
        script = ('setsid %s start "$ZORVEK_TEST_ROOT/own" --panel none >/dev/null && '
                  'cp "$ZORVEK_TEST_ROOT/own/pids" %s/pids; sleep 60' % (DESKTOP, marks))
        got, root, _ = self.wrapped(script, "--timeout", "20")
        self.assertEqual(got, 128 + signal.SIGTERM)
        pids = [int(line.split()[0]) for line in read(os.path.join(marks, "pids")).splitlines()]
        self.assertTrue(pids)
        self.assertFalse([p for p in pids if alive(p)], "a process of the test's own desktop outlived it")
        self.assertFalse(os.path.exists(root))

    def test_own_desktop_and_portal(self):
        # Each test's own: up before it runs, ended after it, and as root on a loopback of its own, so that
        # two tests on the same ports run side by side.
        base = free_base()
        script = ('xdpyinfo >/dev/null && python3 -c "import urllib.request as u; '
                  'u.urlopen(\'http://127.0.0.1:%d/ztweb/start.php?server=1\').read()" && '
                  'grep -q "GET /ztweb/start.php" "$ZORVEK_PORTAL_LOG" && '
                  'echo "$DISPLAY" >%%s/display.$$ && '
                  'cat "$ZORVEK_DESKTOP_STATE/pids" "$ZORVEK_TEST_ROOT/portal/portal.pid" >%%s/pids.$$' % base)
        marks = tempfile.mkdtemp(dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, marks, True)
        runs = 2 if os.geteuid() == 0 else 1
        procs = [subprocess.Popen([ISOLATED, "--own-desktop", "--portal", str(base), "--", "sh", "-c",
                                   script % (marks, marks)]) for _ in range(runs)]
        self.assertEqual([p.wait(60) for p in procs], [0] * runs)
        # X servers pick their display by the sockets they can bind: one started in a private network
        # would take the display of a server elsewhere.
        displays = {read(os.path.join(marks, f)) for f in os.listdir(marks) if f.startswith("display.")}
        self.assertEqual(len(displays), runs, displays)
        records = [read(os.path.join(marks, f)) for f in os.listdir(marks) if f.startswith("pids.")]
        self.assertEqual(len(records), runs)
        pids = [int(line.split()[0]) for r in records for line in r.splitlines()]
        self.assertGreaterEqual(len(pids), 4 * runs)  # Xvfb, openbox, tint2, the portal
        self.assertFalse([p for p in pids if alive(p)], "a process of the test's desktop or portal outlived it")

    def test_folder_kept_on_request(self):
        got, root, _ = self.wrapped("true", env=dict(os.environ, ZORVEK_KEEP_TMP="1"))
        self.addCleanup(shutil.rmtree, root, True)
        self.assertEqual(got, 0)
        self.assertTrue(os.path.isdir(os.path.join(root, "home")))


class InputMethod(unittest.TestCase):
    """with-im.sh: fcitx5 on a bus of its own for the command, both ended by their pids afterwards."""

    def test_daemons_live_as_long_as_the_command(self):
        state = tempfile.mkdtemp(prefix="desktop-", dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, state, True)
        self.addCleanup(run, DESKTOP, "stop", state)
        self.assertEqual(run(DESKTOP, "start", state).returncode, 0)
        home = tempfile.mkdtemp(dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, home, True)
        env = dict(os.environ, DISPLAY=read(os.path.join(state, "display")).strip(), HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), ZORVEK_TEST_ROOT=home)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        ask = ("dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
               "org.freedesktop.DBus.GetConnectionUnixProcessID string:")
        # The daemons' pids as the bus knows them; a name nobody owns is not started on demand.
        script = ('%sorg.fcitx.Fcitx5 | sed -n "s/.*uint32 //p" >%s/im; cat %s/im.*/pids >%s/pids; '
                  'dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop / '
                  'org.freedesktop.DBus.Peer.Ping 2>%s/unknown; echo "$QT_IM_MODULE" >%s/module; exit 3'
                  % (ask, home, home, home, home, home))
        got = run(WITH_IM, "sh", "-c", script, env=env, timeout=60)
        self.assertEqual(got.returncode, 3, got.stderr)
        self.assertEqual(read(os.path.join(home, "module")).strip(), "fcitx")
        self.assertIn("ServiceUnknown", read(os.path.join(home, "unknown")))
        im = int(read(os.path.join(home, "im")))
        self.assertFalse(alive(im), "fcitx5 outlived the command")
        daemons = [int(line.split()[0]) for line in read(os.path.join(home, "pids")).splitlines()]
        self.assertEqual(len(daemons), 2)
        self.assertIn(im, daemons)
        self.assertFalse(any(alive(p) for p in daemons), "a daemon outlived the command")
        self.assertFalse([d for d in os.listdir(home) if d.startswith("im.")], "the bus folder stays behind")


class Portal(unittest.TestCase):
    def test_stop_returns_once_the_ports_are_free(self):
        state = tempfile.mkdtemp(dir=os.environ.get("ZORVEK_TEST_ROOT"))
        self.addCleanup(shutil.rmtree, state, True)
        self.addCleanup(run, PORTAL, "stop", state)
        base = free_base()
        started = run(PORTAL, "start", state, str(base))
        self.assertEqual(started.returncode, 0, started.stderr)
        pid = int(read(os.path.join(state, "portal.pid")).split()[0])
        self.assertEqual(run(PORTAL, "stop", state).returncode, 0)
        self.assertFalse(alive(pid))
        self.assertFalse(os.path.exists(os.path.join(state, "portal.pid")))
        for port in range(base, base + 5):
            with socket.socket() as s:
                s.bind(("127.0.0.1", port))


def free_base():
    for _ in range(100):
        base = random.randrange(20000, 60000)
        socks = []
        try:
            for i in range(5):
                s = socket.socket()
                socks.append(s)
                s.bind(("127.0.0.1", base + i))
            return base
        except OSError:
            continue
        finally:
            for s in socks:
                s.close()
    raise RuntimeError("no five free consecutive ports")


if __name__ == "__main__":
    unittest.main()
