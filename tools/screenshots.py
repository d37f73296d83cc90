"""Takes the README's pictures of the running program at one scale, on the desktop in DISPLAY, against the
demo portal: python3 tools/screenshots.py SCALE OUTDIR (run by tools/screenshots.sh)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from zorvek_e2e import (App, find_windows, geometry, grab, is_viewable, key, move_pointer, root_pixel, run,  # noqa: E402
                        settled, small_windows, wait_until, window_of_size, work_area)

SCALE = int(sys.argv[1])
OUT = sys.argv[2]
SUFFIX = "" if SCALE == 1 else "-scale%d" % SCALE
PORTAL_SH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "env", "portal.sh")


def d(v):
    """Logical pixels to the desktop's device pixels."""
    return round(v * SCALE)


def click(x, y, button=1):
    move_pointer(x, y)
    time.sleep(0.1)
    run("xdotool", "click", str(button))


def shot(name, rect=None, shrink=False):
    """The screen, or the rectangle (x, y, w, h) of it, as OUT/name-SUFFIX.png; `shrink` halves a large
    picture of a scale-2 desktop, so that the README stays light."""
    path = os.path.join(OUT, name + SUFFIX + ".png")
    args = ["import", "-window", "root"]
    if rect:
        x, y, w, h = rect
        args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
    if shrink and SCALE > 1:
        args += ["-resize", "%d%%" % (100 // SCALE)]
    run(*args, "-strip", "-define", "png:compression-level=9", path, timeout=60)
    print("made", path)


def around(rect, margin):
    x, y, w, h = rect
    sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
    left, top = max(0, x - margin), max(0, y - margin)
    return left, top, min(sw, x + w + margin) - left, min(sh, y + h + margin) - top


def main():
    app = App({"QT_QPA_PLATFORM": "xcb"})
    try:
        take(app)
    finally:
        app.stop()


def take(app):
    size = (d(1024), d(793))
    launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, size), what="launcher", timeout=60)
    x, y, w, h = geometry(launcher)
    start = (x + d(312 + 534), y + d(229 + 396))  # the launcher page's start link
    wait_until(lambda: sum(root_pixel(*start)) > 200, what="launcher page", timeout=60)
    settled(lambda: grab(x, y, w, h))
    shot("launcher", around((x, y, w, h), d(16)))

    click(*start)
    area = work_area()
    game = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, area[2:]), what="game window", timeout=60)
    gx, gy, gw, gh = geometry(game)
    settled(lambda: grab(gx + gw - d(550), gy, d(550), d(40)), timeout=30)  # the title bar's buttons
    # The game's scene moves all the time; its panel at the top left is drawn once the page is there.
    hud = (gx + d(200), gy + d(48 + 30))
    wait_until(lambda: sum(root_pixel(*hud)) > 3 * 40, what="game page", timeout=60)
    time.sleep(1.5)
    shot("game", shrink=True)

    click(gx + gw - d(550) + d(441 + 36), gy + d(27 + 8))  # the boss-key button
    setup = wait_until(lambda: find_windows("setupWin", app.pid), what="settings window")[0]
    sx, sy, sw, sh = geometry(setup)
    settled(lambda: grab(sx, sy, sw, sh))
    shot("settings", around((sx, sy, sw, sh), d(24)))
    click(sx + d(319 + 12), sy + d(6 + 12))  # its close button
    wait_until(lambda: not is_viewable(setup), what="settings window closed")

    tray_menu(app)

    run(PORTAL_SH, "stop", os.environ["ZORVEK_PORTAL_STATE"])
    click(gx + gw // 2, gy + gh // 2)
    key("F5")
    # The game's scene moves; the offline page stands still but for its count-down in the middle.
    settled(lambda: grab(gx, gy + d(60), gw, gh // 3), timeout=60)
    shot("offline", shrink=True)


def shown_windows(pid):
    """The process's mapped windows, named or not: a popup menu has no name."""
    out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
    return [int(w) for w in out.split()]


def tray_menu(app):
    """A right click on the tray icon; the menu it opens, if it opens one."""
    icons = small_windows(app.pid)
    if not icons:
        print("no tray icon: no tray menu picture")
        return
    before = set(shown_windows(app.pid))
    ix, iy, iw, ih = geometry(icons[0])
    click(ix + iw // 2, iy + ih // 2, button=3)
    try:
        menu = wait_until(lambda: [w for w in shown_windows(app.pid) if w not in before], timeout=5,
                          what="tray menu")[0]
    except AssertionError:
        print("the tray icon opens no menu on a right click (yet): no tray menu picture")
        return
    mx, my, mw, mh = geometry(menu)
    settled(lambda: grab(mx, my, mw, mh))
    left, top = min(mx, ix), min(my, iy)
    right, bottom = max(mx + mw, ix + iw), max(my + mh, iy + ih)
    shot("tray-menu", around((left, top, right - left, bottom - top), d(12)))
    key("Escape")
    wait_until(lambda: not is_viewable(menu), what="tray menu closed")


if __name__ == "__main__":
    main()
