"""The Debian package made from this build by CPack.

PackageContents (no desktop) makes the package into ZORVEK_PACKAGE_DIR and checks it with lintian, the
desktop entry and AppStream validators, the file list and the dependencies. InstalledCopy extracts it and
starts the packaged program as an ordinary user (uid 65534) on the test desktop, in a private mount
namespace where the extracted /opt is bound over /opt, so that the real /opt is never touched."""
import glob
import gzip
import os
import pwd
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from zorvek_e2e import find_windows, launcher_start_point, root_pixel, run, screenshot, wait_until

BUILD_DIR = os.environ.get("ZORVEK_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("ZORVEK_SOURCE_DIR", "")
PACKAGE_DIR = os.environ.get("ZORVEK_PACKAGE_DIR", "")
PORTAL_LOG = os.environ.get("ZORVEK_PORTAL_LOG", "")
BASE = os.environ.get("ZORVEK_DEMO_BASE_PORT", "")

APP_ID = "com.brannick.Zorvek"
DISPLAY_NAME = "TamberlyOrrinath"
INSTALL_DIR = "opt/" + DISPLAY_NAME
ENTRY = "usr/share/applications/%s.desktop" % APP_ID
METAINFO = "usr/share/metainfo/%s.metainfo.xml" % APP_ID
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
NOBODY = 65534


def is_gold(rgb):
    """The demo page's start link: neither the black before the page nor the white of a page not yet
    painted."""
    r, g, b = rgb
    return r > 120 and r - b > 60


def icon_folders():
    """(folder, pixels) of every hicolor icon: NxN, and NxN@2 at twice the pixels."""
    for size in ICON_SIZES:
        yield "%dx%d" % (size, size), size
        yield "%dx%d@2" % (size, size), size * 2


EXPECTED_FILES = {
    INSTALL_DIR + "/Zorvek": 0o755,
    INSTALL_DIR + "/Zorvek.png": 0o644,
    ENTRY: 0o644,
    METAINFO: 0o644,
    "usr/share/doc/zorvek/copyright": 0o644,
    "usr/share/doc/zorvek/changelog.gz": 0o644,
    "usr/share/lintian/overrides/zorvek": 0o644,
}
EXPECTED_FILES.update({"usr/share/icons/hicolor/%s/apps/%s.png" % (folder, APP_ID): 0o644
                       for folder, _ in icon_folders()})


def the_package():
    found = glob.glob(os.path.join(PACKAGE_DIR, "zorvek_*.deb"))
    if len(found) != 1:
        raise AssertionError("expected one package in %s, found %r" % (PACKAGE_DIR, found))
    return found[0]


def control_field(deb, name):
    return run("dpkg-deb", "-f", deb, name).strip()


def desktop_entry(path):
    """Keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                k, v = line.split("=", 1)
                keys[k] = v
    return keys


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def checked(*args, timeout=120):
    """Runs a checker; its whole output is the failure message."""
    proc = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    return proc.returncode, proc.stdout + proc.stderr


class PackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(PACKAGE_DIR, ignore_errors=True)
        os.makedirs(PACKAGE_DIR)
        # Staging and output stay in the package folder; the build tree only gets what CPack reads.
        code, out = checked("cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                            "-B", PACKAGE_DIR, timeout=600)
        if code != 0:
            raise AssertionError("cpack failed:\n" + out)
        cls.deb = the_package()
        cls.root = tempfile.mkdtemp(prefix="zorvek-deb-")
        run("dpkg-deb", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_lintian_clean(self):
        # Kept overrides are in packaging/lintian-overrides.in, each with its reason.
        code, out = checked("lintian", "--fail-on", "error,warning", self.deb, timeout=300)
        self.assertEqual(code, 0, out)
        self.assertNotRegex(out, r"(?m)^[EW]: ", out)

    def test_validators_clean(self):
        for args in (["desktop-file-validate", os.path.join(self.root, ENTRY)],
                     ["appstreamcli", "validate", "--no-net", os.path.join(self.root, METAINFO)]):
            with self.subTest(args[0]):
                code, out = checked(*args)
                self.assertEqual(code, 0, out)
                # Warnings as well: appstreamcli's "W: ", desktop-file-validate's ": warning: ".
                self.assertNotRegex(out, r"(?m)^[EW]: |: (error|warning): ", out)

    def test_file_list(self):
        files = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            path = path[2:] if path.startswith("./") else path
            self.assertEqual(owner, "root/root", path)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", path)
                # Every folder holds something of the package: removal leaves none behind.
                continue
            self.assertTrue(mode.startswith("-"), line)
            files[path] = sum(1 << (8 - i) for i, c in enumerate(mode[1:]) if c != "-")
        self.assertEqual(files, EXPECTED_FILES)

        for folder, pixels in icon_folders():
            path = os.path.join(self.root, "usr/share/icons/hicolor", folder, "apps", APP_ID + ".png")
            self.assertEqual(png_size(path), (pixels, pixels), folder)
        # Byte for byte the icon built into the program: the shortcut's icon is then already in place.
        with open(os.path.join(self.root, INSTALL_DIR, "Zorvek.png"), "rb") as a, \
                open(os.path.join(SOURCE_DIR, "res/images/zorvek.png"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        with gzip.open(os.path.join(self.root, "usr/share/doc/zorvek/changelog.gz"), "rt") as f:
            top = f.readline()
        self.assertTrue(top.startswith("zorvek (%s) " % control_field(self.deb, "Version")), top)

    def test_menu_entry(self):
        entry = desktop_entry(os.path.join(self.root, ENTRY))
        self.assertEqual(entry["Name"], DISPLAY_NAME)
        self.assertIn("Name[zh_CN]", entry)
        self.assertEqual(entry["Exec"], "/%s/Zorvek" % INSTALL_DIR)
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Categories"], "Game;")
        with open(os.path.join(self.root, METAINFO), encoding="utf-8") as f:
            self.assertIn('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID, f.read())

    def test_dependencies(self):
        depends = control_field(self.deb, "Depends")
        # From dpkg-shlibdeps (versioned), and what it cannot see: the font, and chromium, which every page
        # runs in, a program of its own. No other browser engine.
        for name in ("libc6 (>=", "libqt6widgets6 (>=", "fonts-noto-cjk"):
            self.assertIn(name, depends)
        self.assertIn("chromium", [d.strip().split(" ")[0] for d in depends.split(",")])
        self.assertNotIn("webengine", depends)
        # An input method's frontends for typing Chinese (Qt's, and GTK's for chromium), xdg-open for every
        # link button, and Qt's translations for its standard buttons.
        self.assertEqual(control_field(self.deb, "Recommends"), "fcitx5-frontend-qt6 | ibus, fcitx5-frontend-gtk3 | "
                         "ibus-gtk3, xdg-utils, qt6-translations-l10n")
        # Every dependency is known to apt here and can be satisfied.
        code, out = checked("apt-get", "install", "--simulate", "--no-install-recommends", self.deb)
        self.assertEqual(code, 0, out)
        self.assertIn("Inst zorvek ", out)
        # The recommended frontends exist, where apt has package lists to say so.
        if glob.glob("/var/lib/apt/lists/*_Packages*"):
            for name in ("fcitx5-frontend-qt6", "ibus", "fcitx5-frontend-gtk3", "ibus-gtk3", "xdg-utils",
                         "qt6-translations-l10n"):
                self.assertRegex(run("apt-cache", "policy", name), r"Candidate: [^(]", name)


# Syscalls that change the file system; with a path under /opt they are an attempt to write it.
WRITING = re.compile(r'^(?:\d+ +)?(?:open|openat|creat|mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|link|linkat|'
                     r'symlink|symlinkat|chmod|fchmodat|truncate|utimensat)\((?:[^"]*)"(/opt[^"]*)"(.*)$')


def writes_under_opt(strace_log):
    attempts = []
    with open(strace_log) as f:
        for line in f:
            m = WRITING.match(line)
            if not m:
                continue
            if line.split("(")[0].strip().split()[-1] in ("open", "openat") and \
                    not re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", m.group(2)):
                continue
            attempts.append(line.strip())
    return attempts


def tree(root):
    """Every entry below root with its mode, size and modification time."""
    out = {}
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(base, name)
            st = os.lstat(path)
            out[os.path.relpath(path, root)] = (st.st_mode, st.st_size, st.st_mtime_ns)
    return out


def portal_lines():
    with open(PORTAL_LOG) as f:
        return [line.split(" ", 2)[2].strip() for line in f if line.startswith(BASE + " ")]


@unittest.skipUnless(os.geteuid() == 0, "binding over /opt and becoming another user need root")
class InstalledCopy(unittest.TestCase):
    def setUp(self):
        # A world-reachable folder: the ordinary user needs its home inside.
        # The ordinary user must reach it: the test's own temporary folder is closed to other users.
        self.work = tempfile.mkdtemp(prefix="zorvek-installed-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.work, True)
        os.chmod(self.work, 0o755)
        self.root = os.path.join(self.work, "root")
        run("dpkg-deb", "-x", the_package(), self.root)
        self.home = os.path.join(self.work, "home")
        for sub in ("Desktop", ".config", ".local/share", ".cache", "runtime"):
            os.makedirs(os.path.join(self.home, sub))
        os.chmod(os.path.join(self.home, "runtime"), 0o700)
        for base, dirs, files in os.walk(self.home):
            for name in [base] + [os.path.join(base, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY)
        self.user = pwd.getpwuid(NOBODY).pw_name

    def start(self, strace_log, log):
        env = {
            "PATH": os.environ["PATH"], "DISPLAY": os.environ["DISPLAY"], "QT_QPA_PLATFORM": "xcb",
            "HOME": self.home, "XDG_CONFIG_HOME": self.home + "/.config",
            "XDG_DATA_HOME": self.home + "/.local/share", "XDG_CACHE_HOME": self.home + "/.cache",
            "XDG_RUNTIME_DIR": self.home + "/runtime", "ZORVEK_TRACE": "1",
        }
        # Only the main thread is traced: the shortcut is installed there, and the page processes stay
        # untraced. strace itself stays root and starts the program as the ordinary user.
        script = ('mount --bind "$0" /opt && exec strace -u "$1" -o "$2" -e trace=%file '
                  '/opt/' + DISPLAY_NAME + '/Zorvek')
        return subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                                 os.path.join(self.root, "opt"), self.user, strace_log],
                                env=env, stdout=log, stderr=subprocess.STDOUT)

    def stop(self, tracer):
        """Ends the program (strace's one child) by its pid, then strace."""
        if tracer.poll() is None:
            with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                for pid in f.read().split():
                    os.kill(int(pid), 15)
            try:
                tracer.wait(20)
            except subprocess.TimeoutExpired:
                tracer.kill()
                tracer.wait(5)

    def test_ordinary_user_gets_the_shortcut_without_writing_opt(self):
        opt_before = tree(os.path.join(self.root, "opt"))
        log_path = os.path.join(self.work, "program.log")
        strace_log = os.path.join(self.work, "strace.log")
        portal_start = len(portal_lines())
        with open(log_path, "w") as log:
            tracer = self.start(strace_log, log)
            self.addCleanup(self.stop, tracer)
            output = lambda: open(log_path, errors="replace").read()

            launcher = wait_until(lambda: find_windows(DISPLAY_NAME), 60, what="launcher")[0]
            wm_class = re.findall(r'"([^"]*)"', run("xprop", "-id", str(launcher), "WM_CLASS"))
            self.assertEqual(wm_class[1], desktop_entry(os.path.join(self.root, ENTRY))["StartupWMClass"])
            try:
                wait_until(lambda: "zorvek-trace: launcher-page-loaded" in output(), 60, what="page loaded")
                wait_until(lambda: any(l.startswith("/ztweb/beacon?page=launcher&ev=load")
                                       for l in portal_lines()[portal_start:]), 30, what="page's load beacon")
                start = launcher_start_point(launcher)
                wait_until(lambda: is_gold(root_pixel(*start)), 30, what="launcher page shown")
            except AssertionError:
                screenshot("package-launcher-failed")
                raise AssertionError("page not shown; program output:\n" + output())
            screenshot("package-launcher")

            shortcut = os.path.join(self.home, "Desktop", DISPLAY_NAME + ".desktop")
            try:
                wait_until(lambda: os.path.exists(shortcut), 30, what="desktop shortcut")
            except AssertionError:
                raise AssertionError("no desktop shortcut; program output:\n" + output())
            entry = desktop_entry(shortcut)
            self.assertEqual(entry["Exec"], '"/opt/%s/Zorvek"' % DISPLAY_NAME)
            self.assertEqual(entry["Icon"], "/opt/%s/Zorvek.png" % DISPLAY_NAME)
            self.assertEqual(os.stat(shortcut).st_uid, NOBODY)
            self.stop(tracer)

        with open(strace_log) as f:
            # The trace did see the installer at work: it read the icon beside the copy.
            self.assertIn('"/opt/%s/Zorvek.png"' % DISPLAY_NAME, f.read())
        self.assertEqual(writes_under_opt(strace_log), [])
        self.assertEqual(tree(os.path.join(self.root, "opt")), opt_before)
        # The fallback icon folder was not needed either.
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local/share/icons")))


if __name__ == "__main__":
    unittest.main()
