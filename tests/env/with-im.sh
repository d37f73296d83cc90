#!/usr/bin/env bash
# Runs a command with a real desktop input method: a private D-Bus session bus and fcitx5 with its
# pinyin engine, started here and ended by their pids when the command ends. Qt programs reach fcitx5
# through its Qt 6 module (QT_IM_MODULE=fcitx), GTK ones such as chromium through its GTK 3 module
# (GTK_IM_MODULE=fcitx), as a desktop's input method setup gives them.
#   with-im.sh command...
# The bus has no service folders: nothing starts on it but what this script starts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/procs.sh"
. "$here/session-bus.sh"
for tool in dbus-daemon fcitx5 dbus-send; do
    command -v "$tool" >/dev/null || { echo "with-im.sh: $tool is not installed (tools/deps.sh)" >&2; exit 1; }
done
[ -f /usr/share/fcitx5/inputmethod/pinyin.conf ] || { echo "with-im.sh: no fcitx5 pinyin engine" >&2; exit 1; }

work=$(mktemp -d "${ZORVEK_TEST_ROOT:-${TMPDIR:-/tmp}}/im.XXXXXX")
: >"$work/pids"
cleanup() {
    proc_end_all "$work/pids"
    [ "${ZORVEK_KEEP_TMP:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

wait_for() { # seconds, command...
    local limit=$(($1 * 10))
    shift
    for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
fail() {
    echo "with-im.sh: $*" >&2
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
    exit 1
}

session_bus_start "$work" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS

# The test's own fcitx5 settings (HOME is the test's): pinyin is the only input method, so it is on from
# the first key.
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<PROFILE
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
# Cloud suggestions and the tray are off: nothing goes to the network, nothing waits for a panel.
fcitx5 --disable=all --enable=dbus,dbusfrontend,xcb,classicui,keyboard,pinyin,punctuation --verbose=default=4 \
    >"$work/fcitx5.log" 2>&1 &
proc_record $! "$work/pids"
fcitx_on_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.fcitx.Fcitx5 2>/dev/null | grep -q "boolean true"
}
wait_for 20 fcitx_on_bus || fail "fcitx5 did not come onto the bus"
wait_for 20 grep -q "Loaded addon pinyin" "$work/fcitx5.log" || fail "fcitx5 did not load pinyin"

export QT_IM_MODULE=fcitx
export GTK_IM_MODULE=fcitx
unset XMODIFIERS
"$@"
status=$?
exit $status
