#!/usr/bin/env bash
# Installs what is missing, builds with the demo profile and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)"
# The tests run as root: each gets a private /opt and some a network namespace of their own, start Xorg
# with its dummy driver, or run the program as another user.
if [ "$(id -u)" = 0 ]; then
    ctest --preset demo -j2 "$@"
else
    sudo ctest --preset demo -j2 "$@"
fi
