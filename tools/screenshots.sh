#!/usr/bin/env bash
# Makes the README's pictures, docs/images/*.png: the launcher, the game window, the settings window, the
# offline page (the game page while the portal is down) and the tray menu, each at scale 1 and at scale 2
# (-scale2), on private test desktops (Xvfb, openbox, tint2, picom over a plain background picture) against
# the demo portal. Needs a demo build: cmake --preset demo && cmake --build --preset demo.
#   tools/screenshots.sh [BUILDDIR]      (build/demo)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/demo}
binary=$build/app/Zorvek
rootbg=$build/tests/xrootbg
port=$(sed -n 's/^ZORVEK_DEMO_BASE_PORT:STRING=//p' "$build/CMakeCache.txt")
[ -x "$binary" ] && [ -x "$rootbg" ] && [ -n "$port" ] || {
    echo "screenshots.sh: no demo build in $build (cmake --preset demo && cmake --build --preset demo)" >&2
    exit 1
}
state=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-shots.XXXXXX")
cleanup() {
    bash tests/env/portal.sh stop "$state/portal" || true
    [ -f "$state/desktop/pids" ] && bash tests/env/desktop.sh stop "$state/desktop"
    rm -rf "$state"
}
trap cleanup EXIT
mkdir -p docs/images
for scale in 1 2; do
    options=(--compositor on)
    [ "$scale" = 2 ] && options+=(--size 2560x2048 --dpi 192)
    bash tests/env/desktop.sh start "$state/desktop" "${options[@]}" >/dev/null
    export DISPLAY=$(cat "$state/desktop/display")
    [ "$scale" = 2 ] && echo "Xft.dpi: 192" | xrdb -merge
    "$rootbg" publish 5a6f7d
    bash tests/env/portal.sh start "$state/portal" "$port"
    ZORVEK_BINARY=$PWD/$binary ZORVEK_PORTAL_STATE=$state/portal \
        bash tests/env/isolated.sh --desktop "$state/desktop" --timeout 300 -- \
        python3 tools/screenshots.py "$scale" "$PWD/docs/images"
    bash tests/env/portal.sh stop "$state/portal"
    bash tests/env/desktop.sh stop "$state/desktop"
done
