"""A private D-Bus session bus for one test. It has no service folders: nothing starts on it but what the
test starts."""
import os
import subprocess
import time

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%s</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
"""


def start_session_bus(folder, timeout=20.0):
    """Starts the bus with its socket in `folder`; returns (its process, its address) once it is up. The
    caller ends the process."""
    conf = os.path.join(folder, "bus.conf")
    with open(conf, "w") as f:
        f.write(CONFIG % folder)
    path = os.path.join(folder, "address")
    with open(path, "w") as out:
        proc = subprocess.Popen(["dbus-daemon", "--config-file=" + conf, "--nofork", "--print-address=1"],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
    end = time.monotonic() + timeout
    while True:
        with open(path) as f:
            address = f.readline().strip()
        if address.startswith("unix:"):
            return proc, address
        if proc.poll() is not None or time.monotonic() > end:
            if proc.poll() is None:
                proc.kill()
                proc.wait(5)
            raise AssertionError("the session bus did not start")
        time.sleep(0.1)
