#!/usr/bin/env python3
"""Measuring half of bench/run-frames.sh: frame rates, processor time per frame, hidden heartbeats, soak.

  frames.py table OUT.jsonl -- PAGE...              the game window (every window state) and chromium --app
                                                     on each page, then the table and the goals
  frames.py heartbeat OUT.jsonl MINUTES              the heartbeat page, hidden by the boss key for MINUTES
  frames.py soak MINUTES                             the canvas page for MINUTES, PSS each minute
  frames.py profile PAGE SECONDS                     perf's samples of the tree on PAGE, by process and library

PAGE is phaser, phaser-2000, canvas, canvas-3000 or css. Expects the test desktop in DISPLAY, ZORVEK (the
program), BENCH_BASE_PORT (the port its build was made for), BENCH_LIB (the folder with phaser.js) and,
for chromium, BENCH_CHROMIUM_PROFILE (a folder for its profiles). BENCH_SECONDS: length of one
measurement (default 10). BENCH_WEBKIT=1 adds a WebKitGTK window (bench/webkit_window.py). BENCH_ZORVEK_ENV: extra variables for the program, "K=V K=V", to measure a lever.

The page counts its own frames (requestAnimationFrame) and reports the count once a second to the portal's
request log. Processor time is that of every thread of every process in the program's session (its whole
tree), from the scheduler's nanoseconds.
"""
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench import cpu_seconds, pss_kb, session_pids  # noqa: E402
from zorvek_e2e import (LAUNCHER_SIZE, click, geometry, is_viewable, key, launcher_start_point,  # noqa: E402
                        small_windows, wait_launcher_page, wait_title_bar, wait_until, window_of_size, work_area)

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BASE = int(os.environ.get("BENCH_BASE_PORT", "0"))
SECONDS = float(os.environ.get("BENCH_SECONDS", "10"))
TITLE = "TamberlyOrrinath"
BOSS = "ctrl+alt+q"
HIDE = (459, 12)  # the Hide button's centre on the title bar's right piece, 550 wide
PAGES = {"phaser": ("frames-phaser", ""), "phaser-2000": ("frames-phaser", "?n=2000"),
         "canvas": ("frames-canvas", ""), "canvas-3000": ("frames-canvas", "?n=3000"), "css": ("frames-css", "")}
NAMES = {"zorvek": "Zorvek", "chromium": "chromium --app", "webkit": "WebKitGTK window"}
# Another program's window over the whole work area (GTK, from Debian's python3-gi).
COVER = """
import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
w = Gtk.Window(title="frames-cover")
w.set_default_size(int(sys.argv[1]), int(sys.argv[2]))
w.move(0, 0)
w.connect("destroy", Gtk.main_quit)
w.show_all()
w.present()
Gtk.main()
"""
STATES = ("shown", "minimised", "covered", "hidden by Hide", "hidden by the boss key")


class Portal:
    """The demo portal, with its game page address answering with one benchmark page."""

    def __init__(self, start_page, query=""):
        self.log_path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "frames-portal-%s.log" % start_page)
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([sys.executable, "-u", os.path.join(SRC, "demo", "portal"), "--base-port",
                                      str(BASE), "--timestamps", "--lib", os.environ["BENCH_LIB"],
                                      "--start-page", start_page + query], stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: "portal ready" in self.text(), what="portal ready")

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def beacons(self, page):
        """(arrival, frames, query) of every frame report of this page so far."""
        found = []
        for line in self.text().splitlines():
            parts = line.split()
            if len(parts) == 4 and parts[3].startswith("/ztweb/beacon?"):
                q = dict(p.split("=", 1) for p in parts[3].split("?", 1)[1].split("&") if "=" in p)
                if q.get("page") == page and q.get("ev") == "frames":
                    found.append((float(parts[0]), int(q["n"]), q))
        return found

    def beats(self):
        """(arrival time, frames drawn so far) of each WebSocket heartbeat."""
        return [(float(l.split()[0]), int(l.split()[-1])) for l in self.text().splitlines() if " WS beat " in l]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.log.close()


class Program:
    def __init__(self, command, env=None):
        self.log = open(os.path.join(os.environ.get("TMPDIR", "/tmp"), "frames-program.log"), "a")
        self.proc = subprocess.Popen(command, env=dict(os.environ, **(env or {})), stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)

    def pids(self):
        return session_pids(self.proc.pid)

    def cpu(self):
        return cpu_seconds(self.pids())

    def pss_mb(self):
        return sum(pss_kb(p) for p in self.pids()) / 1024

    def heap_mb(self):
        """The tree's own memory: its anonymous and shared pages' share, without the pages of its libraries
        that the kernel keeps or drops as other programs need the cache."""
        return sum(rollup_kb(p, ("Pss_Anon", "Pss_Shmem")) for p in self.pids()) / 1024

    def stop(self):
        import signal
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.proc.pid, sig)
                self.proc.wait(8)
                break
            except ProcessLookupError:
                break
            except subprocess.TimeoutExpired:
                continue
        self.log.close()


def measure(program, portal, page, seconds=SECONDS):
    """fps and processor figures over `seconds`, from the page's reports and the tree's CPU time."""
    time.sleep(1.5)  # the state settles; one report lands
    before = portal.beacons(page)
    cpu0, t0 = program.cpu(), time.monotonic()
    time.sleep(seconds)
    cpu1, t1 = program.cpu(), time.monotonic()
    after = portal.beacons(page)
    frames = (after[-1][1] - before[-1][1]) if before and after else 0
    span = (after[-1][0] - before[-1][0]) if before and after and after[-1][0] > before[-1][0] else t1 - t0
    cpu = cpu1 - cpu0
    fps = frames / span
    return {"fps": round(fps, 1), "cpu_pct": round(cpu / (t1 - t0) * 100, 2),
            "ms_per_frame": round(cpu / (t1 - t0) / fps * 1000, 1) if fps > 0 else None,
            "size": after[-1][2]["w"] + "x" + after[-1][2]["h"] if after else "?"}


def write_conf():
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Brannick", "Zadudur", "Yelmot")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "zt.conf"), "w") as f:
        f.write("[General]\nHotKey=Ctrl+Alt+Q\n")


def rollup_kb(pid, fields):
    total = 0
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                name, _, value = line.partition(":")
                if name in fields:
                    total += int(value.split()[0])
    except OSError:
        pass
    return total


def zorvek_env():
    return dict(kv.split("=", 1) for kv in os.environ.get("BENCH_ZORVEK_ENV", "").split() if "=" in kv)


def open_game(program):
    """From the launcher's start button to the game window, shown with its title bar painted."""
    launcher = wait_until(lambda: window_of_size(TITLE, program.proc.pid, LAUNCHER_SIZE), what="launcher", timeout=60)
    wait_launcher_page(launcher)
    click(*launcher_start_point(launcher))
    game = wait_until(lambda: window_of_size(TITLE, program.proc.pid, work_area()[2:]), what="game window",
                      timeout=30)
    wait_title_bar(game)
    return game


def tray_click(program):
    icon = wait_until(lambda: small_windows(program.proc.pid), what="tray icon")[0]
    x, y, w, h = geometry(icon)
    click(x + w // 2, y + h // 2)


def boss_key(game, hide):
    """Presses the boss key until the game window is hidden (hide) or shown: on a loaded machine the
    first press after the game window opens is sometimes lost."""
    for _ in range(4):
        key(BOSS)
        try:
            return wait_until(lambda: is_viewable(game) != hide, what="boss key", timeout=15)
        except AssertionError:
            continue
    raise AssertionError("the boss key does not %s the game window" % ("hide" if hide else "show"))


def in_state(state, program, game):
    """Puts the game window into `state`; returns what brings it back."""
    if state == "shown":
        return lambda: None
    if state == "minimised":
        subprocess.run(["xdotool", "windowminimize", "--sync", str(game)], timeout=20)
        return lambda: subprocess.run(["wmctrl", "-i", "-a", hex(game)], timeout=20)
    if state == "covered":
        cover = subprocess.Popen(["/usr/bin/python3", "-c", COVER, "%d" % work_area()[2], "%d" % work_area()[3]])
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^frames-cover$"],
                                          capture_output=True).returncode == 0, what="cover shown")
        time.sleep(0.5)

        def uncover():
            cover.terminate()
            cover.wait(10)
        return uncover
    if state == "hidden by Hide":
        x, y, w, _ = geometry(game)
        click(x + w - 550 + HIDE[0], y + HIDE[1])
        wait_until(lambda: not is_viewable(game), what="hidden by Hide", timeout=60)
        return lambda: tray_click(program)
    boss_key(game, True)
    return lambda: boss_key(game, False)


def run_zorvek(page, query, states, out):
    name, _ = PAGES[page]
    portal = Portal(name, query)
    write_conf()
    program = Program([os.environ["ZORVEK"]], zorvek_env())
    try:
        game = open_game(program)
        wait_until(lambda: len(portal.beacons(name.split("-")[-1])) >= 3, what="page frames", timeout=60)
        for state in states:
            back = in_state(state, program, game)
            r = measure(program, portal, name.split("-")[-1])
            back()
            wait_until(lambda: is_viewable(game), what="game window back", timeout=60)
            r.update(page=page, program="zorvek", state=state, label=os.environ.get("BENCH_LABEL", ""))
            out.write(json.dumps(r) + "\n")
            print("   " + json.dumps(r), flush=True)
        return r
    finally:
        program.stop()
        portal.stop()


def run_webkit(page, size, out):
    """The same page in WebKitGTK (Debian's, with its security updates), an engine made to be embedded."""
    run_browser(page, "webkit", [os.path.join(SRC, "bench", "webkit_window.py"), str(size[0]), str(size[1])], out)


def run_chromium(page, size, out):
    name = PAGES[page][0]
    profile = os.path.join(os.environ["BENCH_CHROMIUM_PROFILE"], page)
    os.makedirs(os.path.join(profile, "Default"), exist_ok=True)
    with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
        json.dump({"browser": {"custom_chrome_frame": False}}, f)
    flags = ["--no-first-run", "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-breakpad", "--password-store=basic",
             "--window-position=0,0", "--window-size=%d,%d" % size, "--user-data-dir=" + profile]
    if os.getuid() == 0:
        flags += ["--no-sandbox", "--test-type"]
    run_browser(page, "chromium", ["chromium", *flags, "--app="], out)


def run_browser(page, kind, command, out):
    """One browser on the page, shown; the address goes on the end of the command's last argument."""
    name, query = PAGES[page]
    portal = Portal(name)
    command[-1] += "http://127.0.0.1:%d/bench/%s%s" % (BASE, name, query)
    program = Program(command)
    try:
        wait_until(lambda: len(portal.beacons(name.split("-")[-1])) >= 3, what="page frames", timeout=60)
        r = measure(program, portal, name.split("-")[-1])
        r.update(page=page, program=kind, state="shown", label="")
        out.write(json.dumps(r) + "\n")
        print("   " + json.dumps(r), flush=True)
    finally:
        program.stop()
        portal.stop()


# -- the table ----------------------------------------------------------------------------------------

def table(path):
    rows = [json.loads(l) for l in open(path)]
    head = ("page", "program", "state", "fps", "CPU % of a core", "CPU ms per frame", "page size")
    lines = [head]
    for r in rows:
        lines.append((r["page"], NAMES[r["program"]]
                      + (" [%s]" % r["label"] if r.get("label") else ""), r["state"], "%.1f" % r["fps"],
                      "%.1f" % r["cpu_pct"], "-" if r["ms_per_frame"] is None else "%.1f" % r["ms_per_frame"],
                      r["size"]))
    widths = [max(len(str(l[i])) for l in lines) for i in range(len(head))]
    out = ["| " + " | ".join(str(c).ljust(w) for c, w in zip(l, widths)) + " |" for l in lines]
    out.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    print("\n".join(out))

    def get(page, program, state="shown"):
        for r in rows:
            if r["page"] == page and r["program"] == program and r["state"] == state:
                return r
        return None

    print("\nGoals (ratios to chromium in the same run):")
    for page in sorted({r["page"] for r in rows}):
        z, c = get(page, "zorvek"), get(page, "chromium")
        if not z or not c or not c["fps"] or z["ms_per_frame"] is None or not c["ms_per_frame"]:
            print("  %-46s no figure" % page)
            continue
        if page.startswith("phaser"):
            ratio = z["fps"] / c["fps"]
            print("  %-46s %.2f x  %s" % (page + ": frame rate >= 0.95 x chromium's", ratio,
                                         "met" if ratio >= 0.95 else "MISSED"))
        ratio = z["ms_per_frame"] / c["ms_per_frame"]
        print("  %-46s %.2f x  %s" % (page + ": CPU per frame <= 1.1 x chromium's", ratio,
                                     "met" if ratio <= 1.1 else "MISSED"))
        for state in STATES[1:]:
            h = get(page, "zorvek", state)
            if h:
                print("  %-46s %.1f fps, %.2f %% of a core" % (page + ", " + state + ":", h["fps"], h["cpu_pct"]))


# -- online while hidden, and the long evening ------------------------------------------------------

def heartbeat(path, minutes):
    portal = Portal("heartbeat")
    write_conf()
    program = Program([os.environ["ZORVEK"]], zorvek_env())
    try:
        game = open_game(program)
        wait_until(lambda: len(portal.beats()) >= 2, what="two heartbeats", timeout=60)
        boss_key(game, True)
        hidden_at = time.time()
        time.sleep(5)  # the hide settles
        frames0, cpu0, t0 = portal.beats()[-1][1], program.cpu(), time.monotonic()
        time.sleep(minutes * 60 - 5)
        frames1, cpu1, t1 = portal.beats()[-1][1], program.cpu(), time.monotonic()
        boss_key(game, False)
        beats = [t for t, _ in portal.beats() if t >= hidden_at - 5]
        gaps = [round(b - a, 1) for a, b in zip(beats, beats[1:]) if b <= hidden_at + minutes * 60]
        r = {"label": os.environ.get("BENCH_LABEL", ""), "minutes": minutes, "beats": len(gaps) + 1,
             "max_gap": max(gaps) if gaps else None, "gaps_over_10s": [g for g in gaps if g > 10],
             "frames_hidden": frames1 - frames0, "cpu_pct_hidden": round((cpu1 - cpu0) / (t1 - t0) * 100, 3)}
        with open(path, "a") as f:
            f.write(json.dumps(r) + "\n")
        print("Hidden by the boss key for %g minutes%s: %d heartbeats, longest gap %s s, gaps over 10 s: %s; "
              "frames drawn while hidden: %d; CPU while hidden %.3f %% of a core" % (
                  minutes, " [%s]" % r["label"] if r["label"] else "", r["beats"], r["max_gap"],
                  r["gaps_over_10s"] or "none", r["frames_hidden"], r["cpu_pct_hidden"]))
        ok = r["max_gap"] is not None and r["max_gap"] < 10 and r["frames_hidden"] == 0 and r["cpu_pct_hidden"] < 0.5
        print("  goal: every gap < 10 s, no frames and < 0.5 %% of a core while hidden   %s" % ("met" if ok else "MISSED"))
    finally:
        program.stop()
        portal.stop()


def soak(minutes):
    portal = Portal("frames-canvas")
    write_conf()
    program = Program([os.environ["ZORVEK"]], zorvek_env())
    try:
        game = open_game(program)
        start, series = time.monotonic(), []
        for minute in range(1, int(minutes) + 1):
            if minute % 5 == 0:  # the boss key: hidden for a moment, then back
                boss_key(game, True)
                time.sleep(10)
                boss_key(game, False)
            time.sleep(max(0.0, start + minute * 60 - time.monotonic()))
            series.append((program.pss_mb(), program.heap_mb()))
            print("  minute %2d  PSS %.1f MB, of it anonymous and shared %.1f MB" % (minute, *series[-1]), flush=True)
        if len(series) > 5:
            # The libraries' pages in PSS come and go with the machine's page cache, not with the program, so
            # growth is judged on the anonymous and shared pages; the whole PSS's peak is shown beside it.
            # The page's garbage collector saws up and down by several per cent a minute: the median of the
            # five minutes after the first five against the median of the last five.
            pss, heap = [s[0] for s in series], [s[1] for s in series]
            first, last = statistics.median(heap[4:9]), statistics.median(heap[-5:])
            growth = (last - first) / first * 100
            print("PSS: minute 5 %.1f MB, highest after it %.1f MB (%+.1f %%), at the end %.1f MB" % (
                pss[4], max(pss[5:]), (max(pss[5:]) - pss[4]) / pss[4] * 100, pss[-1]))
            print("Anonymous and shared, median of minutes 5-9 %.1f MB, of the last five %.1f MB, highest %.1f MB" % (
                first, last, max(heap[4:])))
            print("Growth after the first 5 minutes: %+.1f %%   goal <= 3 %%: %s" % (
                growth, "met" if growth <= 3 else "MISSED"))
        else:
            print("Growth after the first 5 minutes: needs more than 5 minutes")
    finally:
        program.stop()
        portal.stop()


def profile(page, seconds):
    """perf's samples of the whole tree while the game window shows the page: which process and which
    library the processor time goes to."""
    name, query = PAGES[page]
    portal = Portal(name, query)
    write_conf()
    program = Program([os.environ["ZORVEK"]], zorvek_env())
    data = os.path.join(os.environ.get("TMPDIR", "/tmp"), "frames-perf.data")
    try:
        open_game(program)
        wait_until(lambda: len(portal.beacons(name.split("-")[-1])) >= 3, what="page frames", timeout=60)
        pids = ",".join(str(p) for p in program.pids())
        before = portal.beacons(name.split("-")[-1])[-1]
        subprocess.run(["perf", "record", "-q", "-F", "499", "-g", "-o", data, "-p", pids, "--", "sleep",
                        str(seconds)], capture_output=True, timeout=seconds + 60)
        after = portal.beacons(name.split("-")[-1])[-1]
        print("%s while profiled: %.1f fps" % (page, (after[1] - before[1]) / max(0.1, after[0] - before[0])))
    finally:
        program.stop()
        portal.stop()
    for sort, limit in (("comm,dso", 25), ("dso,sym", 40)):
        out = subprocess.run(["perf", "report", "-i", data, "--no-children", "--stdio", "-q", "-g", "none",
                              "--percent-limit", "0.7", "--sort", sort], capture_output=True, text=True).stdout
        print("\n== perf report --sort %s\n" % sort)
        print("\n".join([l[:160] for l in out.splitlines() if l.strip()][:limit]))


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "table" and len(sys.argv) > 3 and sys.argv[3] == "--":
        with open(sys.argv[2], "a") as out:
            for page in sys.argv[4:]:
                states = os.environ.get("BENCH_STATES", ",".join(STATES)).split(",")
                print("== %s, load %s" % (page, open("/proc/loadavg").read().split()[0]), flush=True)
                z = run_zorvek(page, PAGES[page][1], states, out)
                w, h = (int(v) for v in z["size"].split("x"))
                if os.environ.get("BENCH_CHROMIUM", "1") == "1":
                    run_chromium(page, (w, h), out)
                if os.environ.get("BENCH_WEBKIT", "0") == "1":
                    try:
                        run_webkit(page, (w, h), out)
                    except AssertionError as e:  # a page it cannot run is a finding, not the end
                        print("   WebKitGTK window on %s: %s" % (page, e), flush=True)
        return 0
    if mode == "print" and len(sys.argv) == 3:
        table(sys.argv[2])
        return 0
    if mode == "heartbeat" and len(sys.argv) == 4:
        heartbeat(sys.argv[2], float(sys.argv[3]))
        return 0
    if mode == "profile" and len(sys.argv) == 4:
        profile(sys.argv[2], float(sys.argv[3]))
        return 0
    if mode == "soak" and len(sys.argv) == 3:
        soak(float(sys.argv[2]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
