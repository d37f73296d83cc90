"""A Wayland session's desktop services for one test case, started here and ended by their pids: a private
D-Bus session bus, weston's headless compositor (the session's Wayland display), Debian's xdg-desktop-portal
with the KDE backend, and KDE's global-shortcut daemon, which grabs the keys it binds on the test desktop's
X server. Without global shortcuts the KDE backend is announced without that interface, as a desktop whose
backend lacks it (GNOME 43) is."""
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time

from session_bus import start_session_bus

PORTAL = "/usr/libexec/xdg-desktop-portal"
# Under the machine's multiarch folder (/usr/lib/<triplet>/libexec).
KDE_BACKEND = next(iter(glob.glob("/usr/lib/*/libexec/xdg-desktop-portal-kde")),
                   "/usr/libexec/xdg-desktop-portal-kde")
KDE_PORTAL_FILE = "/usr/share/xdg-desktop-portal/portals/kde.portal"
GLOBAL_SHORTCUTS = "org.freedesktop.impl.portal.GlobalShortcuts"
# What each part needs, and the Debian package that brings it (tools/deps.sh installs them).
NEEDS = [
    ("dbus-daemon", "dbus-daemon"), ("dbus-send", "dbus-bin"), ("weston", "weston"),
    (PORTAL, "xdg-desktop-portal"), (KDE_BACKEND, "xdg-desktop-portal-kde"),
    ("kglobalaccel5", "libkf5globalaccel-bin"), ("dbus-monitor", "dbus-bin"),
]


def missing_packages():
    return sorted({package for tool, package in NEEDS if not shutil.which(tool)})


class DesktopPortal:
    def __init__(self, global_shortcuts=True):
        self.global_shortcuts = global_shortcuts
        self.procs = []
        root = os.environ.get("ZORVEK_TEST_ROOT") or tempfile.gettempdir()
        self.dir = tempfile.mkdtemp(prefix="portal.", dir=root)
        self.bus_env = {}
        self.env = {}  # what a program of the session gets

    def _start(self, name, args, env):
        log = open(os.path.join(self.dir, name + ".log"), "w")
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()
        self.procs.append(proc)
        return proc

    def _wait(self, what, predicate, timeout=20.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return
            for proc in self.procs:
                if proc.poll() is not None:
                    raise AssertionError("%s ended (%s) while waiting for %s\n%s"
                                         % (proc.args[0], proc.returncode, what, self.logs()))
            time.sleep(0.1)
        raise AssertionError("timed out waiting for %s\n%s" % (what, self.logs()))

    def logs(self):
        out = []
        for name in sorted(os.listdir(self.dir)):
            # The bus monitor's log is for reading in a kept folder (ZORVEK_KEEP_TMP=1).
            if name.endswith(".log") and name != "bus-monitor.log":
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    out.append("--- %s\n%s" % (name, "".join(f.readlines()[-15:])))
        return "\n".join(out)

    def on_bus(self, name):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                             env=self.bus_env, capture_output=True, text=True, timeout=10).stdout
        return "boolean true" in out

    def start(self):
        env = dict(os.environ)
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.dir)
        self.procs.append(bus)
        self.bus_env = dict(env)

        # The session's Wayland display: a real compositor, so that a program left to Qt's choice would
        # open its windows there and not on the test desktop.
        runtime = env["XDG_RUNTIME_DIR"]
        socket = "wayland-zorvek-%d" % os.getpid()
        self._start("weston", ["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                               "--shell=kiosk-shell.so"], env)
        self._wait("weston", lambda: os.path.exists(os.path.join(runtime, socket)))

        portals = os.path.join(self.dir, "portals")
        os.makedirs(portals)
        with open(KDE_PORTAL_FILE) as f:
            text = f.read()
        if not self.global_shortcuts:
            text = text.replace(";" + GLOBAL_SHORTCUTS, "").replace(GLOBAL_SHORTCUTS + ";", "")
        with open(os.path.join(portals, "kde.portal"), "w") as f:
            f.write(text)
        env["XDG_CURRENT_DESKTOP"] = "KDE"
        env["XDG_DESKTOP_PORTAL_DIR"] = portals
        # KDE's own programs are Qt 5 programs on the test desktop's X server.
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("WAYLAND_DISPLAY", None)
        if self.global_shortcuts:
            self._start("kglobalaccel", ["kglobalaccel5"], env)
            self._wait("kglobalaccel on the bus", lambda: self.on_bus("org.kde.kglobalaccel"))
        self._start("portal-kde", [KDE_BACKEND], env)
        self._wait("the KDE portal backend on the bus", lambda: self.on_bus("org.freedesktop.impl.portal.desktop.kde"))
        self._start("bus-monitor", ["dbus-monitor", "--session"], env)
        self._start("portal", [PORTAL, "--verbose"], env)
        self._wait("the desktop portal on the bus", lambda: self.on_bus("org.freedesktop.portal.Desktop"))

        self.env = {
            "DBUS_SESSION_BUS_ADDRESS": env["DBUS_SESSION_BUS_ADDRESS"],
            "WAYLAND_DISPLAY": socket,
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "KDE",
        }
        return self

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        for proc in reversed(self.procs):
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(5)
        if os.environ.get("ZORVEK_KEEP_TMP") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)
