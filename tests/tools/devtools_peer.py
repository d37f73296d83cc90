#!/usr/bin/env python3
"""The other end of a TDevToolsPipe for its test: NUL-terminated JSON commands on fd 3, replies and events on
fd 4, as a browser started with --remote-debugging-pipe. Each command's method says what to do; commands
that were answered by the pipe's own thread are written to the file named by the first argument."""
import json
import os
import sys
import time

commands = os.fdopen(3, "rb", buffering=0)
out = os.fdopen(4, "wb", buffering=0)
log = sys.argv[1]
pending = b""


def command():
    global pending
    while b"\0" not in pending:
        chunk = commands.read(65536)
        if not chunk:
            sys.exit(0)
        pending += chunk
    message, pending = pending.split(b"\0", 1)
    return json.loads(message)


def message(**fields):
    return json.dumps(fields).encode() + b"\0"


def events(count):
    # Long enough that they take several reads.
    return b"".join(message(method="Peer.event", params={"n": n, "pad": "x" * 100}, sessionId="s") for n in range(count))


while True:
    c = command()
    method, params = c["method"], c.get("params", {})
    if method == "Peer.echo":
        out.write(message(id=c["id"], result=params))
    elif method == "Peer.fail":
        out.write(message(id=c["id"], error={"code": -32000, "message": "refused"}))
    elif method == "Peer.burst":
        out.write(events(params["count"]) + message(id=c["id"], result={}))
    elif method == "Peer.hold":
        # A held request: nothing more comes until it is answered.
        out.write(message(method="Peer.other", params={}) +
                  message(method="Fetch.requestPaused", params={"requestId": "r1"}, sessionId="s1"))
        answer = command()
        with open(log, "a") as f:
            f.write(json.dumps(answer) + "\n")
        out.write(message(method="Peer.after", params=answer))
    elif method == "Peer.stall":
        # Reads nothing more until the file is there, as a stopped browser.
        deadline = time.monotonic() + 20
        while not os.path.exists(params["until"]):
            if time.monotonic() > deadline:
                sys.exit(1)  # a writer that waited for it never let it go
            time.sleep(0.05)
        out.write(message(id=c["id"], result={}))
    elif method == "Peer.exit":
        out.write(events(params["count"]))
        sys.exit(0)
