"""The demo portal's part for the frame benchmark (bench/run-frames.sh): its pages, the library folder it
fetched, and a WebSocket that logs a page's heartbeats."""
import base64
import hashlib
import html
import time
from http import HTTPStatus
from pathlib import Path

PAGES = ('frames-phaser', 'frames-canvas', 'frames-css', 'heartbeat')
PAGES_DIR = Path(__file__).resolve().parent / 'pages'
TYPES = {'.js': 'text/javascript', '.html': 'text/html; charset=utf-8'}


def send_file(handler, name, lib_dir):
    """/bench/NAME: a benchmark page, frames.js, or lib/FILE from lib_dir."""
    if name in PAGES:
        path = PAGES_DIR / f'{name}.html'
    elif name == 'frames.js':
        path = PAGES_DIR / name
    elif name.startswith('lib/') and lib_dir and '/' not in name[4:] and not name[4:].startswith('.'):
        path = Path(lib_dir) / name[4:]
    else:
        path = None
    try:
        data = path.read_bytes() if path else None
    except OSError:
        data = None
    if data is None:
        handler.send_html(404, f'no bench file {html.escape(name)}')
        return
    handler.send_response(200)
    handler.send_header('Content-Type', TYPES.get(path.suffix, 'application/octet-stream'))
    handler.send_header('Content-Length', str(len(data)))
    handler.end_headers()
    if handler.command != 'HEAD':
        handler.wfile.write(data)


def websocket(handler, stop, say):
    # Just enough of RFC 6455 for a page's heartbeat: the handshake, then masked text frames in,
    # each logged with its arrival time; a close frame or a dropped connection ends it.
    key = handler.headers.get('Sec-WebSocket-Key')
    if not key or handler.headers.get('Upgrade', '').lower() != 'websocket':
        handler.send_html(400, 'WebSocket only')
        return
    accept = base64.b64encode(hashlib.sha1((key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').encode()).digest())
    handler.send_response(HTTPStatus.SWITCHING_PROTOCOLS)
    handler.send_header('Upgrade', 'websocket')
    handler.send_header('Connection', 'Upgrade')
    handler.send_header('Sec-WebSocket-Accept', accept.decode())
    handler.end_headers()
    handler.wfile.flush()
    handler.close_connection = True
    handler.connection.settimeout(None)
    port = handler.server.server_address[1]
    try:
        while not stop.is_set():
            head = handler.rfile.read(2)
            if len(head) < 2:
                return
            opcode, length = head[0] & 0x0F, head[1] & 0x7F
            if length == 126:
                length = int.from_bytes(handler.rfile.read(2), 'big')
            elif length == 127:
                length = int.from_bytes(handler.rfile.read(8), 'big')
            mask = handler.rfile.read(4) if head[1] & 0x80 else bytes(4)
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(handler.rfile.read(length)))
            if opcode == 0x8:
                return
            if opcode == 0x1:
                say(f'{time.time():.6f} {port} WS {payload.decode("utf-8", "replace")}')
    except (ConnectionError, OSError):
        pass
