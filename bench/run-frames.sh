#!/usr/bin/env bash
# Frame rates and processor time per frame of the game window, side by side with `chromium --app` at the
# same page size, on pages of the demo portal: a Phaser scene, a plain canvas and CSS animations. The game
# window is measured shown, minimised, covered, hidden by its Hide button and by the boss key. Not a test:
# it prints a table and the goal lines.
#
#   bench/run-frames.sh [-b BUILD] [table [PAGE...] | heartbeat [MINUTES] | soak [MINUTES] | profile ...]
#
#   table       (default) pages phaser phaser-2000 canvas canvas-3000 css, or those named
#   heartbeat   the heartbeat page (a WebSocket beat every 5 s) hidden by the boss key, 7 minutes by default
#   soak        the canvas page for 30 minutes by default, the boss key every 5 minutes, PSS each minute
#   profile [PAGE [SECONDS]]   perf (Debian's linux-perf) on the game window's tree, phaser for 15 s by default
#
# -b BUILD uses a build made already for the demo portal at BENCH_BASE_PORT (default: the port recorded in
# BUILD/bench-base-port by bench/run-bench.sh, else 47800) instead of
# building one (Release, in build/bench, as bench/run-bench.sh does). BENCH_SECONDS: length of one
# measurement (default 10); BENCH_ZORVEK_ENV="K=V ...": extra variables for the program (to measure an
# engine switch), with BENCH_LABEL naming them in the table; BENCH_STATES: the window states, comma
# separated; BENCH_CHROMIUM=0 leaves chromium out; BENCH_WEBKIT=1 adds a WebKitGTK window (Debian's
# gir1.2-webkit2-4.1 and python3-gi).
#
# Needs, for the benchmark only (not in tools/deps.sh): Debian's chromium and npm (installed with apt when
# missing), python3-gi and gir1.2-gtk-3.0 for the covering window (installed too), linux-perf for
# `profile`, gir1.2-webkit2-4.1 for BENCH_WEBKIT=1. npm fetches the `phaser` package from the npm registry into ${XDG_CACHE_HOME:-~/.cache}/zorvek-bench;
# nothing of it goes into the repository or the product. Everything runs on a private test desktop in a
# temporary HOME (tests/env/isolated.sh); what it starts it ends, by process id.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=
while getopts b: opt; do
    case "$opt" in
    b) build=$(cd "$OPTARG" && pwd) ;;
    *) sed -n 2,26p "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
mode=${1:-table}
[ $# -gt 0 ] && shift
state=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-frames.XXXXXX")
cleanup() {
    "$src/tests/env/desktop.sh" stop "$state/desktop" >/dev/null 2>&1 || true
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

sudo_=""
[ "$(id -u)" = 0 ] || sudo_=sudo
for pkg in chromium npm; do
    command -v "$pkg" >/dev/null && continue
    echo "== installing Debian's $pkg (for this benchmark only)"
    DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y --no-install-recommends "$pkg" >/dev/null
done
# The covering window of the "covered" state is a GTK window.
if ! /usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null; then
    echo "== installing Debian's python3-gi and gir1.2-gtk-3.0 (for this benchmark only)"
    DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y --no-install-recommends python3-gi gir1.2-gtk-3.0 >/dev/null
fi

# -- the Phaser framework, from the npm registry into a cache outside the repository ------------------
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zorvek-bench
mkdir -p "$cache"
version=$(cd "$cache" && npm view phaser version 2>/dev/null || true)
if [ -z "$version" ]; then # offline: the newest one fetched before
    version=$(ls -d "$cache"/phaser-*/ 2>/dev/null | sed 's|.*/phaser-||; s|/$||' | sort -V | tail -1)
fi
[ -n "$version" ] || { echo "run-frames.sh: cannot fetch phaser from the npm registry" >&2; exit 1; }
lib=$cache/phaser-$version
if [ ! -f "$lib/phaser.js" ]; then
    echo "== fetching phaser $version from the npm registry into $cache"
    (cd "$cache" && npm pack "phaser@$version" --silent >/dev/null)
    mkdir -p "$lib"
    tar -xzf "$cache/phaser-$version.tgz" -C "$lib" --strip-components=2 package/dist/phaser.min.js
    mv "$lib/phaser.min.js" "$lib/phaser.js"
    rm -f "$cache/phaser-$version.tgz"
fi

# -- the program -------------------------------------------------------------------------------------
if [ -z "$build" ]; then
    base=${BENCH_BASE_PORT:-47700}
    build=$src/build/bench
    host() { echo "http://127.0.0.1:$((base + $1))"; }
    echo "== building in $build (Release, demo portal on 127.0.0.1:$base)"
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORVEK_BUILD_TESTS=OFF \
        -DZORVEK_GAME_HOST="$(host 0)" -DZORVEK_PAY_HOST="$(host 1)" -DZORVEK_PORTAL_HOST="$(host 2)" \
        -DZORVEK_BBS_HOST="$(host 3)" -DZORVEK_CHAT_HOST="$(host 4)" >"$state/cmake.log" ||
        { cat "$state/cmake.log" >&2; exit 1; }
    cmake --build "$build" -j2 --target Zorvek >"$state/build.log" 2>&1 || { tail -40 "$state/build.log" >&2; exit 1; }
else
    # The port bench/run-bench.sh built it for, where it did.
    base=${BENCH_BASE_PORT:-$(cat "$build/bench-base-port" 2>/dev/null || echo 47800)}
fi
export ZORVEK=$build/app/Zorvek BENCH_BASE_PORT=$base BENCH_LIB=$lib BENCH_CHROMIUM_PROFILE=$state/chromium

"$src/tests/env/desktop.sh" start "$state/desktop" >/dev/null
echo "== $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min), phaser $version, $(chromium --version)"
bench() { "$src/tests/env/isolated.sh" --desktop "$state/desktop" -- python3 "$src/bench/frames.py" "$@"; }
case "$mode" in
table)
    [ $# -gt 0 ] || set -- phaser phaser-2000 canvas canvas-3000 css
    results=$state/frames.jsonl
    bench table "$results" -- "$@"
    echo "== load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    python3 "$src/bench/frames.py" print "$results"
    ;;
heartbeat) bench heartbeat "$state/heartbeat.jsonl" "${1:-7}" ;;
soak) bench soak "${1:-30}" ;;
profile) bench profile "${1:-phaser}" "${2:-15}" ;;
*) sed -n 2,26p "$0" >&2; exit 2 ;;
esac
