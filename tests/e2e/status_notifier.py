"""A session bus of one test's own with a StatusNotifier watcher on it (KDE's protocol, as a desktop's
panel runs it) and a host, the panel's tray, that registers with it and stays until it is ended. Run as a
script it is the watcher (or, with --host, the host) on the bus named by DBUS_SESSION_BUS_ADDRESS."""
import os
import signal
import subprocess
import sys
import tempfile
import time

from session_bus import start_session_bus

# Debian's Python, which has the GLib bindings (python3-gi), whichever Python runs the test.
SYSTEM_PYTHON = "/usr/bin/python3"
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
INTERFACE_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg name="service" type="s"/></signal>
<signal name="StatusNotifierItemUnregistered"><arg name="service" type="s"/></signal>
<signal name="StatusNotifierHostRegistered"/>
<signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""


def run_watcher():
    from gi.repository import Gio, GLib

    conn = Gio.bus_get_sync(Gio.BusType.SESSION)
    items, hosts = {}, {}

    def emit(name, *args):
        params = GLib.Variant("(%s)" % ("s" * len(args)), args) if args else None
        conn.emit_signal(None, WATCHER_PATH, WATCHER, name, params)

    def add(table, service, kind, listed=None):
        listed = listed or service
        if listed in table:
            return

        def vanished(*_):
            Gio.bus_unwatch_name(table.pop(listed))
            emit("StatusNotifier%sUnregistered" % kind, *([listed] if kind == "Item" else []))

        table[listed] = Gio.bus_watch_name_on_connection(conn, service, Gio.BusNameWatcherFlags.NONE, None,
                                                         vanished)
        emit("StatusNotifier%sRegistered" % kind, *([listed] if kind == "Item" else []))

    def method(connection, sender, path, interface, name, params, invocation):
        service = params.unpack()[0]
        # An item may name itself by its object path on the caller's connection; it is listed as
        # "<connection>/<path>" then, and goes when that connection goes.
        kind = "Item" if name.endswith("Item") else "Host"
        if service.startswith("/"):
            add(items, sender, kind, sender + service)
        else:
            add(items if kind == "Item" else hosts, service, kind)
        invocation.return_value(None)

    def get(connection, sender, path, interface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", sorted(items)),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", bool(hosts)),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML)
    conn.register_object(WATCHER_PATH, node.interfaces[0], method, get, None)
    Gio.bus_own_name_on_connection(conn, WATCHER, Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


def run_host():
    from gi.repository import Gio, GLib

    conn = Gio.bus_get_sync(Gio.BusType.SESSION)
    name = "org.kde.StatusNotifierHost-%d" % os.getpid()
    Gio.bus_own_name_on_connection(conn, name, Gio.BusNameOwnerFlags.NONE, None, None)
    conn.call_sync(WATCHER, WATCHER_PATH, WATCHER, "RegisterStatusNotifierHost", GLib.Variant("(s)", (name,)),
                   None, Gio.DBusCallFlags.NONE, 5000, None)
    GLib.MainLoop().run()


class StatusNotifierBus:
    """The bus, the watcher and the host; each started here and ended by its pid."""

    def __init__(self):
        root = os.environ.get("ZORVEK_TEST_ROOT") or tempfile.gettempdir()
        self.dir = tempfile.mkdtemp(prefix="sni.", dir=root)
        self.procs = []
        self.host = None
        self.env = {}

    def _spawn(self, args, **kwargs):
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def _wait(self, predicate, what, timeout=20.0):
        end = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > end:
                raise AssertionError("timed out waiting for " + what)
            time.sleep(0.1)

    def start(self):
        bus, address = start_session_bus(self.dir)
        self.procs.append(bus)
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        self._spawn([SYSTEM_PYTHON, __file__, "watcher"], env=self.env)
        self._wait(lambda: self.get("ProtocolVersion") is not None, "the StatusNotifier watcher")
        self.host = self._spawn([SYSTEM_PYTHON, __file__, "host"], env=self.env)
        self._wait(lambda: self.get("IsStatusNotifierHostRegistered") == "true", "the StatusNotifier host")
        return self

    def get(self, prop):
        """The watcher's property as gdbus prints it (its value without the tuple), or None."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", WATCHER, "--object-path", WATCHER_PATH,
                              "--method", "org.freedesktop.DBus.Properties.Get", "--timeout", "5", WATCHER, prop],
                             env=self.env, capture_output=True, text=True, timeout=10)
        if out.returncode != 0:
            return None
        return out.stdout.strip()[len("(<"):-len(">,)")]

    def end_host(self):
        self.host.terminate()
        self.host.wait(10)

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                proc.wait(10)


if __name__ == "__main__":
    run_host() if sys.argv[1:] == ["host"] else run_watcher()
