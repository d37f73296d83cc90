#!/usr/bin/env bash
# Runs the QtTest functions of a test program that the named ones leave: the part of a program split into
# several tests (zorvek_add_qtest PARTS) that takes every function no other part names, one added later too.
#   qtest-rest.sh PROGRAM NAMED-FUNCTION...
set -u
program=${1:?test program}
shift
named=("$@")
# The list needs no display.
listed=$(QT_QPA_PLATFORM=offscreen "$program" -functions 2>/dev/null) || {
    echo "qtest-rest.sh: $program -functions failed" >&2
    exit 1
}
rest=()
while read -r fn; do
    fn=${fn%"()"}
    [ -n "$fn" ] || continue
    for n in "${named[@]}"; do [ "$n" = "$fn" ] && continue 2; done
    rest+=("$fn")
done <<<"$listed"
# A named function the program does not have is QtTest's error in its own part; here, none left is one.
[ ${#rest[@]} -gt 0 ] || { echo "qtest-rest.sh: no function of $program is left for this part" >&2; exit 1; }
exec "$program" "${rest[@]}"
