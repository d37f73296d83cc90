#!/usr/bin/env bash
# Runs the whole test suite (or the tests matching -R) N times from one build and keeps the output of
# every run that failed, so that a flaky test is found here before a fresh clone finds it.
#   tools/test-repeat.sh [-n RUNS] [-j JOBS] [-R REGEX] [--load BUSY] [--slow-chromium SECONDS] [--out DIR]
# --load starts BUSY processes that spin on a core each for the whole time, as other work on the machine
# would; --slow-chromium makes each start of the browser that late (a wrapper ahead of it on PATH), as a
# cold disk or a busy machine does. Every run's summary goes to DIR/summary (default build/demo/repeat);
# a failed run's ctest output and its failing tests' logs go to DIR/run-K/.
set -eu
cd "$(dirname "$0")/.."
runs=5 jobs= regex= load=0 slow= out=
while [ $# -gt 0 ]; do
    case "$1" in
    -n) runs=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -R) regex=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --slow-chromium) slow=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "test-repeat.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
bash tools/deps.sh
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)"
out=${out:-build/demo/repeat}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

busy=()
stop_busy() { [ ${#busy[@]} = 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop_busy EXIT
for _ in $(seq "$load"); do
    (while :; do :; done) &
    busy+=($!)
done

extra_env=()
if [ -n "$slow" ]; then
    real=$(command -v chromium) || { echo "test-repeat.sh: no chromium to slow down" >&2; exit 1; }
    mkdir -p "$out/bin"
    # exec keeps the pid: the program knows its browser's windows by it.
    printf '#!/bin/sh\nsleep %s\nexec %s "$@"\n' "$slow" "$real" >"$out/bin/chromium"
    chmod +x "$out/bin/chromium"
    extra_env=(PATH="$out/bin:$PATH")
fi

args=()
[ -n "$jobs" ] && args+=(-j "$jobs")
[ -n "$regex" ] && args+=(-R "$regex")
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
failed_runs=0
for k in $(seq "$runs"); do
    log="$out/run-$k.log"
    start=$(date +%s)
    set +e
    # tools/test.sh's own choice of tests at a time, unless -j says otherwise.
    "${sudo[@]}" env "${extra_env[@]}" bash tools/test-jobs.sh "${args[@]}" >"$log" 2>&1
    code=$?
    set -e
    seconds=$(($(date +%s) - start))
    if [ $code = 0 ]; then
        echo "run $k: passed in ${seconds}s" | tee -a "$out/summary"
        rm -f "$log"
        continue
    fi
    failed_runs=$((failed_runs + 1))
    mkdir -p "$out/run-$k"
    mv "$log" "$out/run-$k/ctest.log"
    cp build/demo/Testing/Temporary/LastTest.log "$out/run-$k/" 2>/dev/null || true
    failing=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$out/run-$k/ctest.log" | tr '\n' ' ')
    echo "run $k: FAILED in ${seconds}s: $failing(logs in $out/run-$k)" | tee -a "$out/summary"
done
echo "$((runs - failed_runs)) of $runs runs passed" | tee -a "$out/summary"
[ $failed_runs = 0 ]
