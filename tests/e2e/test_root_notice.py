"""Running as root switches the browser's sandbox off; the program says so on stderr, once."""
import os
import subprocess
import unittest

from zorvek_e2e import read_line

BINARY = os.environ.get("ZORVEK_BINARY", "")
NOTICE = "Zorvek: running as root, so the web pages run without the browser sandbox"


class RootNotice(unittest.TestCase):
    @unittest.skipUnless(os.geteuid() == 0, "the sandbox is only switched off for root")
    def test_root_is_told_the_sandbox_is_off(self):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)
        proc = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            # The notice comes before anything else of the program's; its first line decides.
            first = read_line(proc, proc.stderr)
        finally:
            proc.terminate()
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(10)
        self.assertTrue(first.startswith(NOTICE), first)


if __name__ == "__main__":
    unittest.main()
