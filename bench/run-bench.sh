#!/usr/bin/env bash
# Start-up speed, memory and idle CPU of Zorvek, side by side with a bare Qt window showing one PNG and
# with `chromium --app` on the same launcher page. Not a test: it prints a table.
#
#   bench/run-bench.sh [-n RUNS]     (default 5 runs of each program)
#
# Environment: BENCH_BUILD (build folder, default build/bench), BENCH_BASE_PORT (the demo portal's
# base port; default: the one of the last run if its five ports are free, else the first free one from
# 47700 on), BENCH_IDLE_SECONDS (default 10), BENCH_ZORVEK_ENV="K=V ..." (extra variables for Zorvek only,
# e.g. ZORVEK_BUILD_AHEAD=0) with BENCH_LABEL naming them in the table.
#
# Builds Zorvek, bare_window and bench_composition (Release, every host on the demo portal at the
# chosen port), starts the test desktop (tests/env/desktop.sh) and the demo portal, and runs every
# program in its own temporary HOME (tests/env/isolated.sh), so nothing touches the real home or /opt.
# Debian's chromium is installed with apt when missing, for this benchmark only. Everything it starts
# it ends again, by process id.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
runs=5
while getopts n: opt; do
    case "$opt" in
    n) runs=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS]" >&2; exit 2 ;;
    esac
done
build=${BENCH_BUILD:-$src/build/bench}
state=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-bench.XXXXXX")
portal_pid=

cleanup() {
    [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null
    "$src/tests/env/desktop.sh" stop "$state/desktop" >/dev/null 2>&1 || true
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ports_free() { # base
    python3 - "$1" <<'PY'
import socket, sys
base = int(sys.argv[1])
try:
    for port in range(base, base + 5):
        with socket.socket() as s:
            s.bind(("127.0.0.1", port))
except OSError:
    sys.exit(1)
PY
}

# -- tools -------------------------------------------------------------------------------------------
if ! command -v chromium >/dev/null; then
    echo "== installing Debian's chromium (for this benchmark only)"
    sudo_=""
    [ "$(id -u)" = 0 ] || sudo_=sudo
    DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y --no-install-recommends chromium >/dev/null
fi
for tool in cmake xdotool import Xvfb openbox tint2; do
    command -v "$tool" >/dev/null || { echo "run-bench.sh: $tool is missing (tools/test.sh installs it)" >&2; exit 1; }
done

# -- port and build ----------------------------------------------------------------------------------
base=${BENCH_BASE_PORT:-}
if [ -z "$base" ]; then
    last=$(cat "$build/bench-base-port" 2>/dev/null || true)
    if [ -n "$last" ] && ports_free "$last"; then
        base=$last
    else
        for candidate in $(seq 47700 10 48690); do
            ports_free "$candidate" && { base=$candidate; break; }
        done
    fi
fi
[ -n "$base" ] && ports_free "$base" || { echo "run-bench.sh: no free base port" >&2; exit 1; }
host() { echo "http://127.0.0.1:$((base + $1))"; }

echo "== building in $build (Release, demo portal on 127.0.0.1:$base)"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORVEK_BUILD_TESTS=OFF -DZORVEK_BUILD_BENCH=ON \
    -DZORVEK_GAME_HOST="$(host 0)" -DZORVEK_PAY_HOST="$(host 1)" -DZORVEK_PORTAL_HOST="$(host 2)" \
    -DZORVEK_BBS_HOST="$(host 3)" -DZORVEK_CHAT_HOST="$(host 4)" >"$state/cmake.log" ||
    { cat "$state/cmake.log" >&2; exit 1; }
cmake --build "$build" -j2 --target Zorvek bare_window bench_composition >"$state/build.log" 2>&1 ||
    { tail -40 "$state/build.log" >&2; exit 1; }
echo "$base" >"$build/bench-base-port"

# -- desktop and portal ------------------------------------------------------------------------------
"$src/tests/env/desktop.sh" start "$state/desktop" >/dev/null
python3 -u "$src/demo/portal" --base-port "$base" --timestamps >"$state/portal.log" 2>"$state/portal.err" &
portal_pid=$!
for _ in $(seq 100); do
    grep -q "portal ready" "$state/portal.log" && break
    kill -0 "$portal_pid" 2>/dev/null || { cat "$state/portal.err" >&2; exit 1; }
    sleep 0.1
done
export BENCH_PORTAL_LOG=$state/portal.log BENCH_BASE_PORT=$base

# -- runs --------------------------------------------------------------------------------------------
results=$state/results.jsonl
: >"$results"
page="$(host 0)/ztweb/launcher/"
chromium_flags=(--no-first-run --no-default-browser-check --disable-background-networking --disable-component-update
    --disable-sync --disable-breakpad --disable-features=Translate --password-store=basic --window-position=0,0
    --window-size=700,540)
# As root it refuses to start without --no-sandbox; --test-type keeps the warning bar about that flag from
# pushing the page down.
[ "$(id -u)" = 0 ] && chromium_flags+=(--no-sandbox --test-type)

run_one() { # kind command...
    local kind=$1
    shift
    "$src/tests/env/isolated.sh" --desktop "$state/desktop" -- \
        python3 "$src/bench/bench.py" run "$kind" "$results" -- "$@" | sed "s/^/   /"
}

for i in $(seq "$runs"); do
    echo "== run $i of $runs"
    run_one bare "$build/bench/bare_window"
    run_one zorvek "$build/app/Zorvek"
    ZORVEK_BUILD_AHEAD=0 run_one zorvek-cold "$build/app/Zorvek"
    # A fresh profile each time, with the desktop's own title bar so that the page starts at the window's
    # top-left corner.
    profile=$state/chromium-$i
    mkdir -p "$profile/Default"
    echo '{"browser": {"custom_chrome_frame": false}}' >"$profile/Default/Preferences"
    run_one chromium chromium "${chromium_flags[@]}" --user-data-dir="$profile" --app="$page"
done

echo "== composition benchmark"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_composition" --benchmark_min_time=0.2 >"$state/composition.txt" 2>/dev/null

echo
python3 "$src/bench/bench.py" table "$results" "$state/composition.txt"
