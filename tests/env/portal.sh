#!/usr/bin/env bash
# Starts or stops the demo portal for the tests: portal.sh start STATEDIR BASEPORT [portal options] | stop STATEDIR
# STATEDIR/portal.pid holds "pid starttime"; stop ends only that process, and returns once it is gone
# (SIGTERM, then SIGKILL after 5 s), so that a start right after it finds its ports free.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/procs.sh"
cmd=${1:?start|stop}
state=${2:?state folder}
case "$cmd" in
start)
    mkdir -p "$state"
    "$0" stop "$state" || exit 1
    python3 -u "$here/../../demo/portal" --base-port "${3:?base port}" "${@:4}" >"$state/portal.log" 2>&1 &
    pid=$!
    proc_record "$pid" "$state/portal.pid"
    for _ in $(seq 100); do
        grep -q "portal ready" "$state/portal.log" && exit 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$state/portal.log" >&2
    "$0" stop "$state"
    exit 1
    ;;
stop)
    [ -f "$state/portal.pid" ] || exit 0
    proc_end_all "$state/portal.pid" || { echo "portal.sh: the portal would not end" >&2; exit 1; }
    rm -f "$state/portal.pid"
    ;;
*) echo "usage: portal.sh start STATEDIR BASEPORT [portal options] | stop STATEDIR" >&2; exit 2 ;;
esac
