"""The demo portal's test pages that need more than a template: downloads, statuses, slow and sign-in pages,
redirects and ways out of the web. A mix-in of the portal's request handler (demo/portal)."""
import base64
import re
import threading
from http import HTTPStatus
from urllib.parse import quote

STOP = threading.Event()


def int_arg(text, default, low, high):
    try:
        return min(max(int(text), low), high)
    except (TypeError, ValueError):
        return default


class Raw(str):
    """Trusted markup that render() inserts without escaping."""


class TestPages:
    def download(self, site):
        # An attachment of `size` bytes; with slow=1 it trickles (64 KiB every 0.2 s) so it can be cancelled;
        # with cut=N the connection drops after N bytes, short of the announced size.
        name = self.query.get('name', 'file.bin')
        size = int_arg(self.query.get('size'), 1000, 0, 50_000_000)
        slow = self.query.get('slow') == '1'
        cut = int_arg(self.query.get('cut'), size, 0, size)
        if cut < size:
            self.close_connection = True
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(size))
        self.send_header('Content-Disposition', "attachment; filename*=UTF-8''" + quote(name, safe=''))
        self.end_headers()
        if self.command == 'HEAD':
            return
        chunk = bytes((i * 31 + 7) % 256 for i in range(65536))
        sent = 0
        try:
            while sent < cut and not STOP.is_set():
                part = chunk[:min(len(chunk), cut - sent)]
                self.wfile.write(part)
                sent += len(part)
                if slow:
                    self.wfile.flush()
                    if STOP.wait(0.2):
                        break
        except (ConnectionError, TimeoutError):
            pass  # cancelled

    def status_page(self, site):
        # The portal's own page for an HTTP error status.
        code = int_arg(self.query.get('code'), 500, 400, 599)
        self.send_html(code, self.plain(site, f'错误 {code}', '服务器暂时无法处理请求。',
                                        Raw(f'<p id="status-{code}">{code}</p>')))

    def slow_page(self, site):
        # A whole page that takes `seconds` to arrive, in parts, so that a load shows its progress.
        seconds = int_arg(self.query.get('seconds'), 3, 1, 60)
        parts = seconds * 5
        filler = '<p>' + '加载中' * 200 + '</p>'
        head = ('<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>慢页面</title></head>'
                '<body style="background:#1a120b;color:#e6d6b4"><h1 id="slow">慢页面</h1>')
        body = [head] + [filler] * parts + ['<p id="done">完</p></body></html>']
        data = [part.encode('utf-8') for part in body]
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(sum(len(d) for d in data)))
        self.end_headers()
        if self.command == 'HEAD':
            return
        try:
            self.wfile.write(data[0])
            for part in data[1:]:
                self.wfile.flush()
                if STOP.wait(seconds / parts):
                    return
                self.wfile.write(part)
        except (ConnectionError, TimeoutError):
            pass

    def auth_page(self, site):
        # HTTP Basic: user "player", password "secret"; anything else gets the 401 page.
        expected = 'Basic ' + base64.b64encode(b'player:secret').decode('ascii')
        if self.headers.get('Authorization') == expected:
            self.send_html(200, self.plain(site, '已登录', '欢迎回来，player。', Raw('<p id="signed-in">ok</p>')))
            return
        self.send_html(401, self.plain(site, '需要登录', '请输入账号和密码。', Raw('<p id="unauthorized">401</p>')),
                       [('WWW-Authenticate', 'Basic realm="Zorvek test zone"')])

    def redirect(self, site):
        # 302 to ?to=, whatever its scheme.
        self.send_response(HTTPStatus.FOUND)
        self.send_header('Location', self.query.get('to', '/'))
        self.send_header('Content-Length', '0')
        self.end_headers()

    def outside_page(self, site):
        # One control over the whole page, green (0, 128, 64), that leaves for zorvektest: by ?way=: a link
        # the portal redirects (it tells the portal when the pointer comes over it), a script setting
        # location, or a frame from the other host name (another site) whose own script sets its location
        # (its own redirected link with &in=link).
        way = self.query.get('way', 'script')
        inner = 'link' if self.query.get('in') == 'link' else 'script&to=frame'
        style = ('<style>html,body{margin:0;height:100%;background:#008040}'
                 '#go{position:fixed;inset:0;display:block;width:100%;height:100%;border:0;margin:0;'
                 'background:#008040}</style>')
        if way == 'link':
            body = ('<a id="go" href="/test/redirect?to=zorvektest://link" onmouseenter="navigator.sendBeacon('
                    '\'/ztweb/beacon?page=outside&ev=hover\')"></a>')
        elif way == 'frame':
            body = ('<iframe id="go"></iframe><script>var o = location.hostname === "localhost" ? "127.0.0.1"'
                    ' : "localhost"; document.getElementById("go").src = "http://" + o + ":" + location.port'
                    f' + "/test/outside?way={inner}";</script>')
        else:
            to = re.sub(r'[^a-z]', '', self.query.get('to', 'script'))
            body = (f'<button id="go" onclick="navigator.sendBeacon(\'/ztweb/beacon?page=outside&ev=click\');'
                    f'location.href=\'zorvektest://{to}\'"></button>')
        self.send_html(200, f'<!DOCTYPE html><html><head><meta charset="utf-8"><title>outside {way}</title>'
                            f'{style}</head><body>{body}</body></html>')

    def auth_parts_page(self, site):
        # A page of its own whose picture or script (?part=img|script) is behind /test/auth's sign-in.
        part = self.query.get('part', 'img')
        tag = ('<script src="/test/auth?part=script"></script>' if part == 'script'
               else '<img src="/test/auth?part=img" width="10" height="10">')
        self.send_html(200, '<!DOCTYPE html><html><head><meta charset="utf-8"><title>parts</title>'
                            '<style>html,body{margin:0;height:100%;background:#008040}</style></head>'
                            f'<body>{tag}</body></html>')

    def signin_form_page(self, site):
        # A sign-in form that the browser would offer to remember, sent to /test/echo/signed-in.
        self.send_html(200, '<!DOCTYPE html><html><head><meta charset="utf-8"><title>sign in</title>'
                            '<style>html,body{margin:0;height:100%;background:#008040}'
                            'input{position:absolute;left:20px;width:200px;height:30px}</style></head><body>'
                            '<form method="post" action="/test/echo/signed-in">'
                            '<input id="user" name="user" autocomplete="username" style="top:20px">'
                            '<input id="password" name="password" type="password" autocomplete="current-password"'
                            ' style="top:70px"><input type="submit" style="top:120px" value="go"></form>'
                            '</body></html>')

    def notify_page(self, site):
        # The page's notifications: #go (or notifyAll() from a test) asks for permission and, after ?after=
        # seconds, shows ?count= of them, "建筑完成 1".., each recording its show or error event in
        # window.__events. With ?frame=1 a frame of the same page from the other host name (another site)
        # posts its own permission and events up to window.__frame.
        after = int_arg(self.query.get('after'), 0, 0, 60)
        count = int_arg(self.query.get('count'), 1, 1, 20)
        frame = ('<iframe id="other" style="width:300px;height:60px;border:0"></iframe>'
                 '<script>var o = location.hostname === "localhost" ? "127.0.0.1" : "localhost";'
                 'document.getElementById("other").src = "http://" + o + ":" + location.port'
                 ' + "/test/notify?auto=1";</script>') if self.query.get('frame') == '1' else ''
        auto = 'true' if self.query.get('auto') == '1' else 'false'
        self.send_html(200, f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
<title>通知</title><style>html,body{{margin:0;height:100%;background:#1a120b;color:#e6d6b4;font:16px sans-serif}}
button{{font-size:20px;margin:20px}}</style></head><body>
<button id="go" onclick="notifyAll()">{after} 秒后通知 {count} 次</button>
<p>权限：<span id="permission"></span></p>{frame}
<script>
window.__events = [];
window.__frame = null;
document.getElementById('permission').textContent = Notification.permission;
window.addEventListener('message', function (e) {{ window.__frame = e.data; }});
function notifyAll(n, seconds) {{
    n = n || {count};
    return Notification.requestPermission().then(function (answer) {{
        window.__answer = answer;
        setTimeout(function () {{
            for (var i = 1; i <= n; ++i) {{
                var shown = new Notification('建筑完成 ' + i, {{body: '第 ' + i + ' 座建筑已经完成'}});
                shown.onshow = shown.onerror = function (e) {{
                    window.__events.push(e.type);
                    if (parent !== window) parent.postMessage({{permission: Notification.permission,
                        answer: window.__answer, events: window.__events}}, '*');
                }};
            }}
        }}, (seconds === undefined ? {after} : seconds) * 1000);
        return answer;
    }});
}}
if ({auto}) notifyAll(1, 0);
</script></body></html>""")
