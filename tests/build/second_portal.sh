#!/usr/bin/env bash
# Builds the program once more for a second portal, the demo portal on BASEPORT (its five hosts there and
# after), into OUTDIR: a build beside this one's, as another portal's players have it. Again only what
# changed.
#   second_portal.sh SOURCEDIR OUTDIR BASEPORT
set -eu
src=${1:?source folder} out=${2:?build folder} base=${3:?base port}
host() { echo "http://127.0.0.1:$((base + $1))"; }
cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEK_BUILD_TESTS=OFF -DZORVEK_BUILD_BENCH=OFF \
    -DZORVEK_GAME_HOST="$(host 0)" -DZORVEK_PAY_HOST="$(host 1)" -DZORVEK_PORTAL_HOST="$(host 2)" \
    -DZORVEK_BBS_HOST="$(host 3)" -DZORVEK_CHAT_HOST="$(host 4)" >"$out.log" 2>&1 || { cat "$out.log" >&2; exit 1; }
cmake --build "$out" --target Zorvek -j4 >>"$out.log" 2>&1 || { tail -50 "$out.log" >&2; exit 1; }
echo "built $out/app/Zorvek for the portal on $base"
