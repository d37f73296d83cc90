#!/usr/bin/env python3
"""Measuring half of bench/run-bench.sh.

  bench.py run KIND OUT.jsonl -- COMMAND...   one start of a program, one JSON line appended to OUT.jsonl
  bench.py table OUT.jsonl [COMPOSITION.txt]   the figures table

KIND is zorvek, zorvek-cold (Zorvek with ZORVEK_BUILD_AHEAD=0: no game window built ahead), bare or
chromium. `run` expects the test desktop in DISPLAY, the demo portal's request log
(started with --timestamps) in BENCH_PORTAL_LOG and its base port in BENCH_BASE_PORT. Times:

  first paint   zorvek: trace launcher-painted; bare: trace window-painted (both ms since the kernel started
                the process); chromium: the launcher page's first contentful paint, from its beacon
  page loaded   the launcher page's load event, from its beacon's arrival in the portal log
  game shown    zorvek only: from the xdotool click on the start button to the trace's game-window-shown
  game loaded   from the click to the game page's load beacon (chromium navigates its window to it)

Launcher-state memory is the summed PSS once the launcher page has loaded and everything the program
does ahead of a start has been done (for zorvek the game window built ahead has its page), just before the
idle measurement.

Memory is the summed PSS (/proc/PID/smaps_rollup) of every process in the program's session, sampled every
100 ms: its peak over the whole run, and its peak with the game open, from the game page's load beacon to
two seconds after (chromium --app then holds the game page in its one window); idle CPU is the CPU time of all the session's threads (the scheduler's nanoseconds)
over IDLE seconds, two seconds after the page has loaded.
"""
import ctypes
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

HZ = os.sysconf("SC_CLK_TCK")
IDLE = float(os.environ.get("BENCH_IDLE_SECONDS", "10"))
TIMEOUT = 60.0
PAGE = (312, 229)  # the launcher page's (0, 0) in the launcher window
START = (534, 396)  # centre of the launcher page's start button, in page coordinates


def session_pids(sid):
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == sid:  # field 6, the session
            pids.append(int(name))
    return pids


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pids):
    """CPU time of every thread of these processes: the scheduler's nanoseconds where the kernel keeps
    them (/proc/PID/task/TID/schedstat), else utime+stime in clock ticks."""
    total = 0.0
    for pid in pids:
        try:
            tids = os.listdir("/proc/%d/task" % pid)
            for tid in tids:
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    total += int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            try:
                with open("/proc/%d/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / HZ  # fields 14 and 15: utime, stime
            except OSError:
                pass
    return total


class XTest:
    """Real pointer clicks through the XTest extension, timed to the moment the X server has them."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")

    def click(self):
        """Press and release of the left button; returns the epoch time the release reached the server."""
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(0.02)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)
        return time.time()

    def close(self):
        self.x11.XCloseDisplay(self.display)


class MemorySampler(threading.Thread):
    def __init__(self, sid):
        super().__init__(daemon=True)
        self.sid, self.peak_kb, self.phase_peak_kb = sid, 0, None
        self.running, self.paused = True, threading.Event()

    def sample(self):
        kb = sum(pss_kb(p) for p in session_pids(self.sid))
        self.peak_kb = max(self.peak_kb, kb)
        if self.phase_peak_kb is not None:
            self.phase_peak_kb = max(self.phase_peak_kb, kb)

    def start_phase(self):
        """From now on a second peak is kept too."""
        self.phase_peak_kb = 0
        self.sample()

    def run(self):
        while self.running:
            if not self.paused.is_set():
                self.sample()
            time.sleep(0.1)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout


def geometry(window):
    """Absolute position and size of a window's own area (without the window manager's frame)."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, timeout=20).stdout
    values = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        m = re.search(r"^\s*%s:\s*(-?\d+)" % key, out, re.M)
        values[key] = int(m.group(1)) if m else 0
    return values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"]


def windows_of(pids):
    found = []
    for pid in pids:
        for w in xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", ".").split():
            try:
                found.append((int(w), geometry(int(w))))
            except (KeyError, ValueError):
                pass
    return found


def root_pixel(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "txt:-"],
                         capture_output=True, text=True).stdout
    m = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1]) if out else None
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0)


class Run:
    def __init__(self, kind, command):
        self.kind, self.command = kind, command
        self.log_path = os.path.join(os.environ.get("ZORVEK_TEST_ROOT", "/tmp"), "bench-%s.log" % kind)
        self.portal_log = os.environ["BENCH_PORTAL_LOG"]
        self.base = os.environ["BENCH_BASE_PORT"]
        with open(self.portal_log) as f:
            self.portal_offset = len(f.readlines())
        self.result = {"kind": kind}

    # -- what the program and the portal said ----------------------------------------------------------

    def trace(self, name):
        with open(self.log_path, errors="replace") as f:
            m = re.search(r"^zorvek-trace: %s (\d+)$" % re.escape(name), f.read(), re.M)
        return int(m.group(1)) if m else None

    def beacon(self, page, ev):
        """(arrival time, reported time) of the first beacon of this run, both epoch seconds, or None."""
        with open(self.portal_log) as f:
            lines = f.readlines()[self.portal_offset:]
        for line in lines:
            parts = line.split()
            if len(parts) == 4 and parts[1] == self.base and parts[3].startswith("/ztweb/beacon?"):
                q = dict(p.split("=", 1) for p in parts[3].split("?", 1)[1].split("&") if "=" in p)
                if q.get("page") == page and q.get("ev") == ev:
                    return float(parts[0]), int(q.get("at", "0")) / 1000.0
        return None

    def wait(self, what, probe, timeout=TIMEOUT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = probe()
            if value is not None:
                return value
            if self.proc.poll() is not None:
                raise RuntimeError("%s ended early (exit %s) waiting for %s" % (self.kind, self.proc.returncode, what))
            time.sleep(0.02)
        raise RuntimeError("%s: timed out waiting for %s" % (self.kind, what))

    def since_launch(self, epoch):
        return round((epoch - self.launched) * 1000)

    # -- the run -------------------------------------------------------------------------------------

    def start(self):
        env = dict(os.environ, ZORVEK_TRACE="1")
        if self.kind.startswith("zorvek"):  # an engine switch or another lever, for Zorvek only
            env.update(kv.split("=", 1) for kv in os.environ.get("BENCH_ZORVEK_ENV", "").split() if "=" in kv)
        self.log = open(self.log_path, "w")
        self.launched = time.time()
        self.proc = subprocess.Popen(self.command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        self.sampler = MemorySampler(self.proc.pid)
        self.sampler.start()

    def stop(self):
        self.sampler.running = False
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.proc.pid, sig)  # the session it leads: the program and its helpers
            except ProcessLookupError:
                break
            try:
                self.proc.wait(grace)
            except subprocess.TimeoutExpired:
                continue
            if not session_pids(self.proc.pid):
                break
        self.log.close()

    def idle_cpu(self):
        time.sleep(2)  # let the load's tail settle
        self.sampler.paused.set()
        self.sampler.sample()
        pids = session_pids(self.proc.pid)
        before = cpu_seconds(pids)
        time.sleep(IDLE)
        after = cpu_seconds(pids)
        self.sampler.paused.clear()
        return round((after - before) / IDLE * 100, 3)

    def start_button(self):
        """Screen position of the launcher page's start button, once it shows."""
        pids = session_pids(self.proc.pid)
        if self.kind.startswith("zorvek"):
            wins = [g for _, g in windows_of([self.proc.pid]) if g[2:] == (1024, 793)]
            if not wins:
                return None
            x, y = wins[0][0] + PAGE[0] + START[0], wins[0][1] + PAGE[1] + START[1]
        else:
            wins = sorted((g for _, g in windows_of(pids) if g[2] >= 672 and g[3] >= 449), key=lambda g: -g[2] * g[3])
            if not wins:
                return None
            x, y = wins[0][0] + START[0], wins[0][1] + START[1]
        return (x, y) if sum(root_pixel(x, y)) > 200 else None  # the gold button, not the dark page

    def click_start(self):
        x, y = self.wait("start button", self.start_button, 20)
        xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.3)
        pointer = XTest()
        try:
            return pointer.click()  # a link follows on the release
        finally:
            pointer.close()

    def measure(self):
        self.start()
        try:
            r = self.result
            if self.kind == "bare":
                r["first_paint"] = self.wait("window-painted", lambda: self.trace("window-painted"))
                r["idle_cpu"] = self.idle_cpu()
                return r
            zorvek = self.kind.startswith("zorvek")
            if zorvek:
                r["first_paint"] = self.wait("launcher-painted", lambda: self.trace("launcher-painted"))
            loaded = self.wait("launcher page load beacon", lambda: self.beacon("launcher", "load"))
            r["page_loaded"] = self.since_launch(loaded[0])
            if zorvek:
                r["page_loaded_trace"] = self.wait("launcher-page-loaded", lambda: self.trace("launcher-page-loaded"))
                if self.kind == "zorvek":
                    self.wait("game-window-built-ahead", lambda: self.trace("game-window-built-ahead"))
            else:
                painted = self.wait("launcher page paint beacon", lambda: self.beacon("launcher", "paint"), 5)
                r["first_paint"] = self.since_launch(painted[1])
            time.sleep(1)
            r["launcher_pss_mb"] = round(sum(pss_kb(p) for p in session_pids(self.proc.pid)) / 1024)
            r["idle_cpu"] = self.idle_cpu()
            clicked = self.click_start()
            click_ms = self.since_launch(clicked)
            if zorvek:
                shown = self.wait("game-window-shown", lambda: self.trace("game-window-shown"))
                r["game_shown"] = shown - click_ms
                r["handed_over"] = self.trace("start-handed-over") - click_ms
            game = self.wait("game page load beacon", lambda: self.beacon("game", "load"))
            r["game_loaded"] = self.since_launch(game[0]) - click_ms
            self.sampler.start_phase()
            time.sleep(2)
            self.sampler.sample()
            r["game_pss_mb"] = round(self.sampler.phase_peak_kb / 1024)
            return r
        finally:
            self.sampler.sample()
            r["peak_pss_mb"] = round(self.sampler.peak_kb / 1024)
            self.stop()


# -- the table ----------------------------------------------------------------------------------------

COLUMNS = (("first_paint", "first paint ms"), ("page_loaded", "page loaded ms"),
           ("game_shown", "game window shown ms"), ("game_loaded", "game page loaded ms"),
           ("launcher_pss_mb", "launcher-state PSS MB"), ("game_pss_mb", "peak PSS, game open MB"),
           ("peak_pss_mb", "peak PSS MB"), ("idle_cpu", "idle CPU %"))
NAMES = {"zorvek": "Zorvek", "zorvek-cold": "Zorvek, nothing built ahead", "bare": "bare Qt window",
         "chromium": "chromium --app"}


def cell(values):
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    med = statistics.median(values)
    fmt = (lambda v: "%.2f" % v) if any(isinstance(v, float) for v in values) else (lambda v: "%d" % round(v))
    return "%s (%s-%s)" % (fmt(med), fmt(min(values)), fmt(max(values)))


def table(path, composition=None):
    runs = {}
    failures = {}
    with open(path) as f:
        for line in f:
            r = json.loads(line)
            if "error" in r:
                failures.setdefault(r["kind"], []).append(r["error"])
            else:
                runs.setdefault(r["kind"], []).append(r)
    head = ["program", "runs"] + [title for _, title in COLUMNS]
    rows = [head]
    label = " [%s]" % os.environ["BENCH_LABEL"] if os.environ.get("BENCH_LABEL") else ""
    for kind in ("zorvek", "zorvek-cold", "bare", "chromium"):
        got = runs.get(kind, [])
        if got or kind in failures:
            name = NAMES[kind] + (label if kind.startswith("zorvek") else "")
            rows.append([name, str(len(got))] + [cell([r.get(k) for r in got]) for k, _ in COLUMNS])
    widths = [max(len(r[i]) for r in rows) for i in range(len(head))]
    out = ["| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |" for r in rows]
    out.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    print("Medians, with the range in brackets.\n")
    print("\n".join(out))

    def med(kind, key):
        values = [r[key] for r in runs.get(kind, []) if r.get(key) is not None]
        return statistics.median(values) if values else None

    def against(a, b, unit):
        return "%s against %s, %.2f x" % (unit % a, unit % b, a / b)

    print("\nGoals (ratios to chromium --app or the bare window in the same run):")
    ms, mb, pct = "%d ms", "%d MB", "%.3f %%"
    checks = (
        ("peak PSS with the game open <= 1.3 x chromium --app's", "game_pss_mb", "chromium", mb, 1.3),
        ("launcher-state PSS <= 1.2 x chromium --app's", "launcher_pss_mb", "chromium", mb, 1.2),
        ("idle CPU <= 1.0 x chromium --app's", "idle_cpu", "chromium", pct, 1.0),
        ("launcher page loaded <= 1.1 x chromium --app's", "page_loaded", "chromium", ms, 1.1),
        ("launcher first paint <= 1.5 x bare window's", "first_paint", "bare", ms, 1.5),
        ("game page loaded after the click <= 1.0 x chromium's", "game_loaded", "chromium", ms, 1.0),
        ("game window shown <= 150 ms after the click", "game_shown", None, ms, 150),
    )
    for text, key, other, unit, limit in checks:
        a = med("zorvek", key)
        b = med(other, key) if other else limit
        if a is None or b is None or (other and not b):
            print("  %-54s  no figure" % text)
            continue
        ok = a <= limit * b if other else a <= limit
        shown = against(a, b, unit) if other else unit % a
        print("  %-54s  %-36s %s" % (text, shown, "met" if ok else "MISSED"))
    warm, cold = med("zorvek", "launcher_pss_mb"), med("zorvek-cold", "launcher_pss_mb")
    if warm is not None and cold is not None:
        print("\nBuilding the game window ahead: %+d MB in the launcher state (%d against %d); game page loaded "
              "%s ms after the click instead of %s." % (warm - cold, warm, cold, med("zorvek", "game_loaded"),
                                                        med("zorvek-cold", "game_loaded")))
    for kind, errors in failures.items():
        for e in errors:
            print("  %s run failed: %s" % (NAMES[kind], e))
    if composition:
        with open(composition) as f:
            lines = [l.rstrip() for l in f if l.startswith("BM_") or l.startswith("Benchmark") or l.startswith("---")]
        print("\nLauncher composition (bench_composition):\n")
        print("\n".join("    " + l for l in lines))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "table":
        table(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
        return 0
    if len(sys.argv) < 6 or sys.argv[1] != "run" or sys.argv[4] != "--":
        print(__doc__, file=sys.stderr)
        return 2
    kind, out, command = sys.argv[2], sys.argv[3], sys.argv[5:]
    run = Run(kind, command)
    try:
        result = run.measure()
    except Exception as e:  # one failed run is reported in the table, the others go on
        result = {"kind": kind, "error": str(e)}
    with open(out, "a") as f:
        f.write(json.dumps(result) + "\n")
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
