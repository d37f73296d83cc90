#!/usr/bin/env bash
# Runs the built test suite (ctest's arguments pass on), as many tests at a time as tools/test.sh says.
set -eu
cd "$(dirname "$0")/.."
# Tests share nothing (each has its own desktop, portal, HOME, /opt and network): one at a time on each
# core, at least two and at most twelve. A desktop test at its peak is an X server, a window manager, a
# panel and a web engine drawing in software, a core or more and a few hundred MB; past twelve the long
# ones only slow each other down. ZORVEK_TEST_JOBS sets the number.
jobs=${ZORVEK_TEST_JOBS:-$(nproc)}
[ "$jobs" -ge 2 ] 2>/dev/null || jobs=2
[ "$jobs" -le 12 ] || jobs=12
# The tests run as root: each gets a private /opt and some a network namespace of their own, start Xorg
# with its dummy driver, or run the program as another user.
if [ "$(id -u)" = 0 ]; then
    exec ctest --preset demo -j"$jobs" "$@"
else
    exec sudo ctest --preset demo -j"$jobs" "$@"
fi
