#!/usr/bin/env bash
# The test's own surroundings, set up by tests/env/isolated.sh in the test's process group just before
# the test runs:
#   inside.sh [--own-opt] [--own-net] [--desktop] [--portal BASEPORT] -- command...
# --own-opt   (as root, in a fresh mount namespace) an empty /opt of the test's own
# --own-net   (as root, in a fresh network namespace) the loopback up: the portal's ports are the test's alone
# --desktop   a desktop of its own (desktop.sh, the standard test desktop) in $ZORVEK_TEST_ROOT/desktop
# --portal N  the demo portal on ports N..N+4 in $ZORVEK_TEST_ROOT/portal, its game page still; outside
#             a network namespace the tests that share those ports take turns (a lock)
# Both record their processes there, and the wrapper ends them by those records.
set -u
here=$(cd "$(dirname "$0")" && pwd)
own_opt=0 own_net=0 desktop=0 base=
while [ $# -gt 0 ]; do
    case "$1" in
    --own-opt) own_opt=1; shift ;;
    --own-net) own_net=1; shift ;;
    --desktop) desktop=1; shift ;;
    --portal) base=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
root=${ZORVEK_TEST_ROOT:?}

if [ "$own_opt" = 1 ]; then
    mount -t tmpfs -o mode=0755 zorvek-opt /opt || exit 1
fi
if [ "$own_net" = 1 ]; then
    ip link set lo up || exit 1
fi
# The portal starts beside the desktop: each mostly waits for its own readiness.
portal=
if [ -n "$base" ]; then
    if [ "$own_net" = 0 ]; then
        # Held by the test (inherited descriptor) until it ends.
        exec 9>"/tmp/zorvek-portal-$base.lock"
        flock 9
    fi
    "$here/portal.sh" start "$root/portal" "$base" --still &
    portal=$!
fi
if [ "$desktop" = 1 ]; then
    if ! "$here/desktop.sh" start "$root/desktop" >/dev/null; then
        [ -n "$portal" ] && wait "$portal"
        exit 1
    fi
    DISPLAY=$(cat "$root/desktop/display")
    export DISPLAY QT_QPA_PLATFORM=xcb ZORVEK_DESKTOP_STATE="$root/desktop"
    unset BROWSER
fi
if [ -n "$portal" ]; then
    wait "$portal" || exit 1
    export ZORVEK_PORTAL_LOG="$root/portal/portal.log"
fi
exec "$@"
