#!/usr/bin/env bash
# The demo's own home: the program's settings, desktop entry and installed copy land in it and stay there
# between runs; the caller's home and (as root) /opt are untouched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-demohome.XXXXXX")
trap 'rm -rf "$work"' EXIT
real_home=$HOME
probe=zorvek-demo-home-probe-$$
run() {
    bash "$here/../../tools/demo-home.sh" "$work/home" -- sh -c \
        'printf "%s\n" "$HOME" "$XDG_CONFIG_HOME"; touch "$XDG_CONFIG_HOME/$1"; [ "$(id -u)" != 0 ] || touch "/opt/$1"' \
        sh "$probe"
}
out=$(run)
[ "$(sed -n 1p <<<"$out")" = "$work/home" ] || { echo "HOME is not the demo's: $out" >&2; exit 1; }
[ "$(sed -n 2p <<<"$out")" = "$work/home/.config" ] || { echo "XDG_CONFIG_HOME is not the demo's" >&2; exit 1; }
[ -f "$work/home/.config/$probe" ] || { echo "settings did not land in the demo home" >&2; exit 1; }
[ ! -e "$real_home/.config/$probe" ] || { echo "the caller's home was written" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then
    [ -f "$work/home/opt/$probe" ] || { echo "/opt is not the demo's" >&2; exit 1; }
    [ ! -e "/opt/$probe" ] || { rm -f "/opt/$probe"; echo "the machine's /opt was written" >&2; exit 1; }
fi
run >/dev/null # a second run keeps what the first left
[ -f "$work/home/.config/$probe" ] || { echo "the demo home was not kept" >&2; exit 1; }
echo "demo home ok"
