#!/usr/bin/env python3
"""Tests for demo/portal. Run: python3 demo/test_portal.py"""

import http.client
import queue
import random
import re
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
from html.parser import HTMLParser
from pathlib import Path

PORTAL = Path(__file__).resolve().parent / 'portal'
# Ignore any http_proxy in the environment: everything here is loopback.
OPENER = urllib.request.build_opener(urllib.request.ProxyHandler({}))
VOID = {'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr'}


def free_base():
    """A base port whose five ports are all free right now."""
    for _ in range(100):
        base = random.randrange(20000, 60000)
        socks = []
        try:
            for i in range(5):
                s = socket.socket()
                socks.append(s)
                s.bind(('127.0.0.1', base + i))
            return base
        except OSError:
            continue
        finally:
            for s in socks:
                s.close()
    raise RuntimeError('no five free consecutive ports')


class Portal:
    """A running portal and the lines it printed."""

    def __init__(self, base, *options):
        self.base = base
        self.stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([str(PORTAL), '--base-port', str(base), *options],
                                     stdout=subprocess.PIPE, stderr=self.stderr,
                                     text=True, encoding='utf-8')
        self.seen = []
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self._lines.put(line.rstrip('\n'))
        self._lines.put(None)

    def wait_for(self, wanted, timeout=10):
        """The first printed line for which wanted(line) holds, or None."""
        for line in self.seen:
            if wanted(line):
                return line
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            try:
                line = self._lines.get(timeout=left)
            except queue.Empty:
                break
            if line is None:
                break
            self.seen.append(line)
            if wanted(line):
                return line
        return None

    def stop(self, signum=signal.SIGTERM, timeout=5):
        """Exit code after signum, or None if it had to be killed; stderr goes to self.errors."""
        if self.proc.poll() is None:
            self.proc.send_signal(signum)
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None
        finally:
            self.stderr.seek(0)
            self.errors = self.stderr.read().decode('utf-8', 'replace')
            self.stderr.close()
            self.proc.stdout.close()


def start_portal(*options):
    for _ in range(3):  # another process may grab a port between the check and the start
        portal = Portal(free_base(), *options)
        if portal.wait_for(lambda l: l.startswith('portal ready')):
            return portal
        portal.stop()
    raise RuntimeError('portal did not start')


def fetch(url, method='GET', timeout=10):
    try:
        with OPENER.open(urllib.request.Request(url, method=method), timeout=timeout) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        with e:
            return e.code, e.headers, e.read()


class PageScan(HTMLParser):
    """Collects tags by id and any tags left unbalanced."""

    def __init__(self, text):
        super().__init__()
        self.by_id, self.stack, self.problems = {}, [], []
        self.feed(text)
        self.close()
        self.problems += [f'unclosed <{t}>' for t in self.stack]

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if 'id' in attrs:
            if attrs['id'] in self.by_id:
                self.problems.append(f'duplicate id {attrs["id"]}')
            self.by_id[attrs['id']] = (tag, attrs)
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if self.stack and self.stack[-1] == tag:
            self.stack.pop()
        else:
            self.problems.append(f'stray </{tag}> (open: {self.stack[-1:]})')


class PortalPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.portal = start_portal()
        cls.base = cls.portal.base

    @classmethod
    def tearDownClass(cls):
        cls.portal.stop()

    def url(self, offset, path):
        return f'http://127.0.0.1:{self.base + offset}{path}'

    def get_html(self, offset, path):
        status, headers, body = fetch(self.url(offset, path))
        self.assertEqual(status, 200, path)
        return body.decode('utf-8')

    def assert_logged(self, offset, method, path):
        line = f'{self.base + offset} {method} {path}'
        self.assertIsNotNone(self.portal.wait_for(lambda l: l == line), f'not logged: {line[:120]}')

    def test_pages_on_each_host(self):
        idkey = 'ab' * 32
        cases = [
            # port offset, path, status, text the page must contain
            (0, '/ztweb/launcher/', 200, 'id="start"'),
            (0, '/ztweb/launcher/index.html', 200, 'id="start"'),
            (0, '/ztweb/start.php?server=3', 200, '服务器 3'),
            (0, '/', 200, '官方网站'),
            (0, '/test/storm?n=7', 200, 'var n = 7,'),
            (0, '/test/schemes', 200, 'href="zorvektest://x"'),
            (1, '/?chargegame=222', 200, 'id="q-chargegame">222<'),
            (2, '/kefu/', 200, '客服中心'),
            (2, '/tg/', 200, '推广中心'),
            (2, '/gift/?gname=222', 200, 'id="q-gname">222<'),
            (2, '/news/?from=launcher', 200, 'id="q-from">launcher<'),
            (3, '/?from=popup', 200, '玩家论坛'),
            (4, f'/wpa/qunwpa?idkey={idkey}', 200, f'id="q-idkey">{idkey}<'),
            (0, '/nope', 404, '页面不存在'),
            (3, '/ztweb/launcher/', 404, '页面不存在'),  # each host serves only its own pages
        ]
        own = {f'127.0.0.1:{self.base + i}' for i in range(5)}
        for offset, path, status, text in cases:
            with self.subTest(port=self.base + offset, path=path):
                got, headers, body = fetch(self.url(offset, path))
                page = body.decode('utf-8')
                self.assertEqual(got, status)
                self.assertEqual(headers['Content-Type'], 'text/html; charset=utf-8')
                self.assertEqual(headers['Cache-Control'], 'no-store')
                self.assertEqual(int(headers['Content-Length']), len(body))
                self.assertIn(text, page)
                self.assertNotIn('{{', page)
                self.assertEqual(PageScan(page).problems, [])
                # No network beyond the portal's own five hosts.
                hosts = set(re.findall(r'https?://([^/\'"\s)<>]+)', page)) - own
                self.assertEqual(hosts, set())
                self.assert_logged(offset, 'GET', path)

    def test_launcher_controls(self):
        scan = PageScan(self.get_html(0, '/ztweb/launcher/'))
        portal, forum = self.url(2, ''), self.url(3, '')
        expected = {
            'start': ('a', {'href': '/ztweb/start.php?server=1'}),
            'blank': ('a', {'href': f'{portal}/news/?from=launcher', 'target': '_blank'}),
            'popup': ('button', {'onclick': f"window.open('{forum}/?from=popup')"}),
            'start-popup': ('a', {'href': '/ztweb/start.php?server=2', 'target': '_blank'}),
            'counter': ('div', {}), 'bump': ('button', {}), 'count': ('b', {}), 'loaded-at': ('div', {}),
        }
        for element_id, (tag, attrs) in expected.items():
            with self.subTest(id=element_id):
                self.assertIn(element_id, scan.by_id)
                got_tag, got_attrs = scan.by_id[element_id]
                self.assertEqual(got_tag, tag)
                self.assertEqual({k: got_attrs.get(k) for k in attrs}, attrs)

    def test_launcher_sets_session_cookie_once(self):
        url = self.url(0, '/ztweb/launcher/')
        with OPENER.open(url, timeout=10) as r:
            cookie = r.headers['Set-Cookie']
        self.assertRegex(cookie, r'^zt_session=[0-9a-f]{32}; Path=/;')
        # A returning browser keeps its login: no new cookie.
        request = urllib.request.Request(url, headers={'Cookie': cookie.split(';')[0]})
        with OPENER.open(request, timeout=10) as r:
            self.assertIsNone(r.headers['Set-Cookie'])

    def test_game_page(self):
        page = self.get_html(0, '/ztweb/start.php?server=%3Cb%3E7')
        scan = PageScan(page)
        self.assertIn('服务器 &lt;b&gt;7', page)  # the query is shown, escaped
        self.assertNotIn('<b>7', page)
        for element_id in ('scene', 'chat', 'keys', 'login', 'session'):
            self.assertIn(element_id, scan.by_id)
        self.assertEqual(scan.by_id['ext'][1]['href'], f'{self.url(2, "")}/gift/?gname=222')
        self.assertEqual(scan.by_id['ext'][1]['target'], '_blank')
        self.assertIn(self.url(3, '/'), scan.by_id['wopen'][1]['onclick'])
        self.assertIn('window.ztState = function', page)
        self.assertIn('var animate = true;', page)

    def test_still_game_page(self):
        still = start_portal('--still')
        try:
            status, _, body = fetch(f'http://127.0.0.1:{still.base}/ztweb/start.php?server=1')
        finally:
            still.stop()
        self.assertEqual(status, 200)
        page = body.decode('utf-8')
        self.assertIn('var animate = false;', page)
        self.assertIn('if (animate) requestAnimationFrame(frame);', page)

    def test_favicon_and_head(self):
        status, headers, body = fetch(self.url(0, '/favicon.ico'))
        self.assertEqual((status, body, headers['Content-Length']), (204, b'', None))
        self.assert_logged(0, 'GET', '/favicon.ico')

        _, _, get_body = fetch(self.url(0, '/ztweb/launcher/'))
        status, headers, body = fetch(self.url(0, '/ztweb/launcher/'), method='HEAD')
        self.assertEqual((status, body), (200, b''))
        self.assertEqual(int(headers['Content-Length']), len(get_body))
        self.assert_logged(0, 'HEAD', '/ztweb/launcher/')

    def test_long_addresses(self):
        for length, status in ((100_000, 200), (110_000, 200), (200_000, 414)):
            with self.subTest(length=length):
                path = '/test/echo/' + 'x' * (length - len('/test/echo/'))
                got, _, body = fetch(self.url(0, path))
                self.assertEqual(got, status)
                if status == 200:
                    self.assertIn(f'id="len">{length}<', body.decode('utf-8'))
                    self.assert_logged(0, 'GET', path)

    def test_never_ending_page_blocks_nothing(self):
        conn = http.client.HTTPConnection('127.0.0.1', self.base, timeout=10)
        try:
            conn.request('GET', '/test/never?seconds=30')
            response = conn.getresponse()
            self.assertEqual(response.status, 200)
            self.assertEqual(response.read(15), b'<!DOCTYPE html>')
            # A portal that served one request at a time would leave this one waiting past its bound.
            try:
                status, _, _ = fetch(self.url(0, '/'), timeout=5)
            except OSError as e:
                self.fail(f'a second request waits behind the never-ending one: {e}')
            self.assertEqual(status, 200)
        finally:
            conn.close()


class PortalLifecycle(unittest.TestCase):
    def test_signal_stops_it_and_ports_are_reusable(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signum.name):
                portal = start_portal()
                # Neither a hanging response nor an idle keep-alive connection, as a
                # browser leaves them, may hold up exit or a restart on the same ports.
                never = http.client.HTTPConnection('127.0.0.1', portal.base, timeout=10)
                never.request('GET', '/test/never')
                never.getresponse().read(50)
                idle = http.client.HTTPConnection('127.0.0.1', portal.base + 4, timeout=10)
                idle.request('GET', '/wpa/qunwpa?idkey=1')
                idle.getresponse().read()
                # Within the bound of stop(), or it is killed and gives None.
                code = portal.stop(signum, timeout=5)
                self.assertEqual(code, 0, portal.errors)
                never.close()
                idle.close()

                again = Portal(portal.base)
                ready = again.wait_for(lambda l: l == f'portal ready {portal.base}..{portal.base + 4}')
                again.stop()
                self.assertIsNotNone(ready, again.errors)

    def test_refuses_to_start(self):
        base = free_base()
        taken = socket.socket()
        taken.bind(('127.0.0.1', base + 2))
        taken.listen()
        cases = [
            (['--base-port', str(base)], f'port {base + 2} (portal web host) is already in use'),
            (['--base-port', str(base), '--bind', '0.0.0.0'], 'not a loopback address'),
            (['--base-port', '65534'], 'out of range'),
        ]
        try:
            for args, message in cases:
                with self.subTest(args=args):
                    result = subprocess.run([str(PORTAL), *args], capture_output=True, text=True, timeout=10)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    self.assertNotIn('portal ready', result.stdout)
            # The ports it did bind before failing are given back.
            check = socket.socket()
            check.bind(('127.0.0.1', base))
            check.close()
        finally:
            taken.close()


if __name__ == '__main__':
    unittest.main()
