"""Where OpenGL has no GPU behind it (this X server has none), the program draws without OpenGL at all:
Mesa's software rasteriser is never loaded, and the pages still show. A user's own choice of the drawing
path is kept, which also keeps the OpenGL path of machines with a GPU covered."""
import base64
import json
import os
import socket
import struct
import unittest
import urllib.parse
import urllib.request

from zorvek_e2e import DesktopTestCase, screenshot, wait_launcher_page, wait_until, window_of_size


def loaded_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {line.split()[-1].rsplit("/", 1)[-1] for line in f if "/" in line}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def devtools_call(port, method):
    """One call of the engine's DevTools protocol on its browser target, over a bare WebSocket."""
    with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % port, timeout=10) as r:
        url = urllib.parse.urlsplit(json.load(r)["webSocketDebuggerUrl"])
    with socket.create_connection((url.hostname, url.port), timeout=20) as s:
        key = base64.b64encode(os.urandom(16)).decode()
        s.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (url.path, url.netloc, key)).encode())
        f = s.makefile("rb")
        while f.readline() not in (b"\r\n", b""):
            pass
        body, mask = json.dumps({"id": 1, "method": method}).encode(), os.urandom(4)
        s.sendall(bytes([0x81, 0xFE]) + struct.pack(">H", len(body)) + mask +
                  bytes(b ^ mask[i % 4] for i, b in enumerate(body)))
        while True:
            head = f.read(2)
            length = head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", f.read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", f.read(8))[0]
            message = json.loads(f.read(length))
            if message.get("id") == 1:
                return message["result"]


class RenderPath(DesktopTestCase):
    def test_opengl_only_where_chosen(self):
        cases = [
            ({}, False),
            ({"QSG_RHI_BACKEND": "opengl"}, True),
        ]
        for env, opengl in cases:
            with self.subTest(env=env):
                app = self.start_app(env)
                launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (1024, 793)), 30,
                                      what="launcher")
                wait_launcher_page(launcher)
                libraries = loaded_libraries(app.pid)
                self.assertEqual("swrast_dri.so" in libraries, opengl, sorted(libraries))
                screenshot("render-path-%s" % ("opengl" if opengl else "software"))
                app.stop()

    def test_hidden_pages_keep_their_timers(self):
        """A page hidden for minutes (the boss key) still has its timers woken every second, as an online
        game's heartbeat needs: the engine runs with its intensive throttling of hidden pages off."""
        port = free_port()
        app = self.start_app({"QTWEBENGINE_REMOTE_DEBUGGING": "127.0.0.1:%d" % port})
        launcher = wait_until(lambda: window_of_size("TamberlyOrrinath", app.pid, (1024, 793)), 30, what="launcher")
        wait_launcher_page(launcher)
        command_line = devtools_call(port, "SystemInfo.getInfo")["commandLine"]
        disabled = {v for arg in command_line.split() if arg.startswith("--disable-features=")
                    for v in arg.split("=", 1)[1].split(",")}
        self.assertIn("IntensiveWakeUpThrottling", disabled, command_line)
        app.stop()

if __name__ == "__main__":
    unittest.main()
