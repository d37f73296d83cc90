#!/usr/bin/env bash
# Configures the source tree for a portal other than the demo one, with the tests on and off: a build for a
# real portal must configure cleanly and simply have no tests that need the demo portal.
#   configure_profiles.sh SOURCEDIR
set -eu
src=$(cd "${1:?source folder}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT

profile=(-DZORVEK_GAME_HOST=http://127.0.0.1:9750 -DZORVEK_PAY_HOST=https://pay.example.org
    -DZORVEK_PORTAL_HOST=https://www.example.org -DZORVEK_BBS_HOST=https://bbs.example.org:8443
    -DZORVEK_CHAT_HOST=https://chat.example.org
    -DZORVEK_GROUP_KEY=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef)

for tests in ON OFF; do
    out="$work/tests-$tests"
    if ! cmake -S "$src" -B "$out" "${profile[@]}" -DZORVEK_BUILD_TESTS=$tests >"$out.log" 2>&1; then
        cat "$out.log" >&2
        echo "configure failed with ZORVEK_BUILD_TESTS=$tests" >&2
        exit 1
    fi
    if grep -q "CMake Error\|CMake Warning" "$out.log"; then
        cat "$out.log" >&2
        echo "configure complained with ZORVEK_BUILD_TESTS=$tests" >&2
        exit 1
    fi
done
# With tests on, the portal's tests are left out and the rest are there.
listed=$(cd "$work/tests-ON" && ctest -N)
for absent in tst_gamewin boss_key robustness tst_robustness_cycles portal.start; do
    if grep -qE "Test +#[0-9]+: $absent\$" <<<"$listed"; then
        echo "$absent is listed in a build for a real portal" >&2
        exit 1
    fi
done
grep -qE "Test +#[0-9]+: tst_registry\$" <<<"$listed" || { echo "tst_registry missing" >&2; exit 1; }
echo "configure ok for a real portal, tests on and off"
