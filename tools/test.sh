#!/usr/bin/env bash
# Installs what is missing, builds with the demo profile and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)"
exec bash tools/test-jobs.sh "$@"
