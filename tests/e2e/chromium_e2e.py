"""What the chromium host's desktop tests share: the test page's places and colours, its reports in the
portal's log, and the browser's processes."""
import glob
import math
import os
import re
import signal
import subprocess
import time
import unittest
import urllib.parse

from zorvek_e2e import (DesktopTestCase, active_window, click, find_windows, geometry, grab, is_viewable, key,
                        launcher_start_point, move_pointer, root_pixel, run, screenshot, small_windows, stays,
                        wait_box, wait_launcher_page, wait_until, window_of_size, work_area)

SOURCE = os.environ.get("ZORVEK_SOURCE_DIR", "")
PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = int(os.environ.get("ZORVEK_DEMO_BASE_PORT") or 0)
# demo/pages/game.html, in page coordinates
CHAT = (197, 119)
KEYS = (32, 144, 328, 92)  # the box that logs every keydown
WOPEN = (283, 271)  # window.open() of the forum
REFRESH = (512, 34)  # 刷新 in the title bar, from the window's right end
RESTORE = (41, 12)  # the maximise/restore button, from the right end
LAUNCHER_CLOSE = (1009, 175)  # the launcher's close button
HIDE = (459, 12)  # the Hide button, on the title bar's right piece, 550 wide


# demo/pages/host.html, in page coordinates
HOST_BUTTONS = {name: (110, 40 + 50 * row)
                for row, name in enumerate(("alert", "confirm", "prompt", "fullscreen", "exit", "close", "leave",
                                            "ask"))}
HOST_BLUE = (0, 64, 160)
# demo/pages/frame.html, the cross-site frame of host.html at (10, 430), in page coordinates
FRAME_BUTTONS = {"alert": (85, 460), "confirm": (85, 510)}
FRAME_PLACE = (230, 530)
FRAME_GREEN = (0, 128, 64)
GAME_TITLE = "TamberlyOrrinath"


def portal(command, *options):
    """The test's portal stopped, or started again (with a new log), by default with the still game page."""
    state = os.path.dirname(PORTAL_LOG)
    args = ["bash", os.path.join(SOURCE, "tests/env/portal.sh"), command, state]
    subprocess.run(args + ([str(BASE), *(options or ["--still"])] if command == "start" else []), check=True,
                   timeout=30)


def frame_reports():
    """(frames drawn, document.visibilityState) of each of the frame page's reports, one a second."""
    found = []
    with open(PORTAL_LOG) as f:
        for line in f:
            if " /ztweb/beacon?" in line and "page=canvas" in line:
                query = dict(p.split("=", 1) for p in line.split("?", 1)[1].strip().split("&") if "=" in p)
                found.append((int(query["n"]), query["vis"]))
    return found


def reports(name):
    """What demo/pages/host.html told the portal under `name`, in order."""
    prefix = "%d GET /test/echo/report/%s?" % (BASE, name)
    with open(PORTAL_LOG) as f:
        return [urllib.parse.unquote(line.rstrip("\n").split("?", 1)[1]) for line in f if line.startswith(prefix)]


def page_requests():
    with open(PORTAL_LOG) as f:
        return sum(1 for line in f if line.startswith(str(BASE) + " GET /ztweb/start.php"))


def picture(x, y, w, h):
    """The screen's pixels in that rectangle, 3 bytes (r, g, b) each."""
    return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=20).stdout


def sizes():
    """The page's "size" reports, its devicePixelRatio (a float in the page) to 4 places."""
    return ["%sx%sx%g" % (*r.split("x")[:2], round(float(r.split("x")[2]), 4)) for r in reports("size")]


def wait_report(name, value, what, timeout=20):
    """Waits until the page's last report under `name` is `value`."""
    read = sizes if name == "size" else lambda: reports(name)
    try:
        wait_until(lambda: read()[-1:] == [value], what=what, timeout=timeout)
    except AssertionError:
        raise AssertionError("timed out waiting for %s: %s, not %s" % (what, reports(name)[-3:], value))


def colour(x, y):
    return tuple(picture(x, y, 1, 1))


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1][0] != "Z"
    except (FileNotFoundError, ProcessLookupError):  # gone, or reaped while being read
        return False
