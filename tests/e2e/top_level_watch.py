"""The top of the X window tree watched from outside, every event from the start (tests/tools/xwatch)."""
import os
import subprocess
import threading


class TopLevelWatch:
    """The top of the window tree as the server tells it, every event from the start (tests/tools/xwatch):
    no window of a program's browser may ever stand on the desktop of its own, not even for a moment, from
    the program's start to its end."""

    def __init__(self):
        self.proc = subprocess.Popen([os.environ["ZORVEK_XWATCH"]], stdout=subprocess.PIPE, text=True)
        self.lines = []
        said = []

        def until_ready():
            for text in self.proc.stdout:
                line = text.split()
                if line == ["ready"]:
                    said.append(line)
                    return
                self.lines.append(line)
        # It says so at once, or ends; one that does neither is ended.
        starting = threading.Thread(target=until_ready, daemon=True)
        starting.start()
        starting.join(20)
        if not said:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait(5)
            raise AssertionError("xwatch did not start in 20 s: %s" % self.lines)
        self.reader = threading.Thread(target=lambda: self.lines.extend(l.split() for l in self.proc.stdout),
                                       daemon=True)
        self.reader.start()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)
        self.reader.join(10)
        self.proc.stdout.close()

    def places_shown(self, window):
        """Every place (x, y, width, height) the window was seen at on the root, itself or in the frame the
        window manager put it in, in order: where it was when first mapped, and each move after."""
        stands, last, shown, places = {int(window)}, {}, False, []
        for l in self.lines:
            if l[0] == "reparent" and int(l[1]) == int(window):
                stands.add(int(l[2]))
            elif l[0] in ("create", "configure") and int(l[1]) in stands:
                last[int(l[1])] = tuple(int(v) for v in l[2:6])
                if shown:
                    places.append(last[int(l[1])])
            elif l[0] == "map" and int(l[1]) in stands and not shown:
                shown = True
                if int(l[1]) in last:
                    places.append(last[int(l[1])])
        return places

    def browsers_on_desktop(self, app):
        """What the window manager or the root ever had of the browser's windows (those of a connection that
        made a window of the program's page class, or one saying it is of a process under the program): listed
        as a client, mapped on the root unless override-redirect, framed, its frame mapped. Call after
        stop()."""
        app.note_processes()
        mask, wm = (int(v) for v in self.lines[0][1:3])
        base = lambda w: int(w) & ~mask
        browsers = {base(l[1]) for l in self.lines
                    if (l[0] == "class" and l[2].startswith("ZorvekPage%d-" % app.pid))
                    or (l[0] == "pid" and int(l[2]) in app.started)}
        found, frames = [], set()
        for l in self.lines:
            if l[0] == "clients":
                found += ["listed %#x" % int(w) for w in l[1:] if base(w) in browsers]
            elif l[0] == "map" and base(l[1]) in browsers and l[2] == "0":
                # Its menus and bubbles (a page's drop-down list) stand on the root, unmanaged, as they must.
                made = next((" ".join(m[2:6]) for m in self.lines if m[:2] == ["create", l[1]]), "?")
                found.append("mapped on the root %#x (made at x y w h %s)" % (int(l[1]), made))
            elif l[0] == "reparent" and base(l[1]) in browsers and wm and base(l[2]) == base(wm):
                found.append("framed %#x in %#x" % (int(l[1]), int(l[2])))
                frames.add(l[2])
            elif l[0] == "map" and l[1] in frames:
                found.append("frame %#x mapped" % int(l[1]))
        return sorted(set(found))
