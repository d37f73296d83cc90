#!/usr/bin/env bash
# Installs what is missing, builds with the demo profile, starts the demo portal on loopback and runs
# the launcher against it, with its own home under build/demo/demo-home. Without a display it starts a private desktop (Xvfb, openbox, tint2) and
# says where to look.
set -eu
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)" --target Zorvek
state=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-demo.XXXXXX")
cleanup() {
    bash tests/env/portal.sh stop "$state"
    [ -f "$state/desktop/pids" ] && bash tests/env/desktop.sh stop "$state/desktop"
    rm -rf "$state"
}
trap cleanup EXIT
bash tests/env/portal.sh start "$state" 47180
echo "demo portal on http://127.0.0.1:47180 .. 47184 (log: $state/portal.log)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    bash tests/env/desktop.sh start "$state/desktop"
    export DISPLAY=$(cat "$state/desktop/display")
    echo "no display: running on the private desktop $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
fi
# The demo runs as a user of its own (build/demo/demo-home), never in the caller's home or /opt.
bash tools/demo-home.sh build/demo/demo-home -- ./build/demo/app/Zorvek
