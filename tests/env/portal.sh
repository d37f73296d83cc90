#!/usr/bin/env bash
# Starts or stops the demo portal for the tests: portal.sh start STATEDIR BASEPORT | stop STATEDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?start|stop}
state=${2:?state folder}
case "$cmd" in
start)
    mkdir -p "$state"
    "$0" stop "$state"
    python3 -u "$here/../../demo/portal" --base-port "${3:?base port}" >"$state/portal.log" 2>&1 &
    echo $! >"$state/portal.pid"
    for _ in $(seq 100); do
        grep -q "portal ready" "$state/portal.log" && exit 0
        kill -0 "$(cat "$state/portal.pid")" 2>/dev/null || break
        sleep 0.1
    done
    cat "$state/portal.log" >&2
    exit 1
    ;;
stop)
    [ -f "$state/portal.pid" ] || exit 0
    kill "$(cat "$state/portal.pid")" 2>/dev/null
    rm -f "$state/portal.pid"
    ;;
esac
