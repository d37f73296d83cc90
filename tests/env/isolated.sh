#!/usr/bin/env bash
# Runs one test in its own temporary HOME, XDG folders and TMPDIR, so that nothing touches the real home,
# /opt or the user's settings. http and https open in a recording "browser" that appends each address
# to $ZORVEK_OPENED_LOG.
#   isolated.sh [--desktop STATEDIR | --own-desktop] [--portal BASEPORT] [--timeout SECONDS] -- command...
# Without a desktop the test runs on Qt's offscreen platform with no X connection. --desktop STATEDIR runs
# it on that running desktop, its keyboard reset first (its layout, Caps Lock and Num Lock off), whatever
# an earlier test left; --own-desktop on a desktop of its own, started for it (env/inside.sh). --portal
# starts a demo portal of its own on the build's ports, its log in $ZORVEK_PORTAL_LOG.
# As root the test runs in a mount namespace of its own, and with --portal a network namespace: an empty
# /opt, and a loopback where nothing else listens on the portal's ports, so that tests run side by side.
# The command runs as a child in a process group of its own. When it ends, runs out of time (--timeout,
# set below ctest's own, which kills with SIGKILL) or this script gets SIGTERM or SIGINT, whatever is left
# of the group is ended, so are the desktops it started (by their recorded pids), and the temporary
# folder is removed; ZORVEK_KEEP_TMP=1 keeps the folder.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/procs.sh"
desktop_state=
timeout=0
own=()
net=0
while [ $# -gt 0 ]; do
    case "$1" in
    --desktop) desktop_state=$2; shift 2 ;;
    --own-desktop) own+=(--desktop); shift ;;
    --portal) own+=(--portal "$2") net=1; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done

tmp=${TMPDIR:-/tmp}
# Desktops and the portal a test started of its own keep their record ("pids", "portal.pid") in a folder
# under the test's: ended by their recorded pids, whether or not they are still in the test's process group.
end_own_desktops() {
    local pids ending=()
    # Side by side: each waits for its own processes to go.
    for pids in "$1"/*/pids "$1"/portal/portal.pid; do
        [ -f "$pids" ] || continue
        proc_end_all "$pids" &
        ending+=($!)
    done
    [ ${#ending[@]} = 0 ] || wait "${ending[@]}"
    return 0
}
# Folders of runs that were killed outright (no cleanup could run): their owner is gone.
for old in "$tmp"/zorvek-test.*; do
    [ -f "$old/owner" ] || continue
    read -r pid start <"$old/owner" || continue
    proc_ours "$pid" "$start" && continue
    end_own_desktops "$old"
    rm -rf "$old"
done
root=$(mktemp -d "$tmp/zorvek-test.XXXXXX")
proc_record $$ "$root/owner"
child=
# Ends what is left of the test's process group: SIGTERM, up to 5 s, then SIGKILL.
end_group() {
    [ -n "$child" ] || return 0
    kill -TERM -- "-$child" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 -- "-$child" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "-$child" 2>/dev/null
}
cleanup() {
    end_group
    end_own_desktops "$root"
    if [ "${ZORVEK_KEEP_TMP:-0}" = 1 ]; then
        rm -f "$root/owner"
        echo "isolated.sh: kept $root" >&2
    else
        rm -rf "$root"
    fi
}
trap cleanup EXIT

export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$root/runtime"
export ZORVEK_TEST_ROOT="$root" ZORVEK_OPENED_LOG="$root/opened.log" TMPDIR="$root/tmp"
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$HOME/Desktop"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
: >"$ZORVEK_OPENED_LOG"
# The test desktop is an X server, whatever session the tests are started from.
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER WAYLAND_DISPLAY XDG_SESSION_TYPE

# The recording browser, made the default for http and https.
cat >"$root/record-browser" <<'SH'
#!/bin/sh
printf '%s\n' "$1" >>"$ZORVEK_OPENED_LOG"
SH
chmod +x "$root/record-browser"
cat >"$XDG_DATA_HOME/applications/zorvek-test-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recording browser
Exec=$root/record-browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;
NoDisplay=true
DESKTOP
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=zorvek-test-browser.desktop
x-scheme-handler/https=zorvek-test-browser.desktop
text/html=zorvek-test-browser.desktop
LIST
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"

if [ -n "$desktop_state" ]; then
    [ -f "$desktop_state/display" ] || { echo "isolated.sh: the test desktop is not running" >&2; exit 1; }
    export DISPLAY=$(cat "$desktop_state/display")
    export QT_QPA_PLATFORM=xcb
    export ZORVEK_DESKTOP_STATE="$desktop_state"
else
    unset DISPLAY
    export QT_QPA_PLATFORM=offscreen
    # Without a display xdg-open skips the desktop's handlers and asks $BROWSER.
    export BROWSER="$root/record-browser"
fi
if [ -n "$desktop_state" ]; then
    "$here/desktop.sh" reset-keyboard "$desktop_state" || exit 1
fi

# The program installs a copy of itself under /opt at start; as root, the test gets a private, empty
# /opt of its own (a mount namespace) so that the real one is never touched.
if [ "$(id -u)" = 0 ] && [ "$net" = 1 ]; then
    export ZORVEK_HOST_NET=/proc/$$/ns/net
    setsid unshare --mount --propagation private --net "$here/inside.sh" --own-opt --own-net "${own[@]}" -- "$@" &
elif [ "$(id -u)" = 0 ]; then
    setsid unshare --mount --propagation private "$here/inside.sh" --own-opt "${own[@]}" -- "$@" &
else
    setsid "$here/inside.sh" "${own[@]}" -- "$@" &
fi
child=$!
trap 'kill -TERM -- "-$child" 2>/dev/null' TERM INT
watchdog=
if [ "$timeout" -gt 0 ]; then
    sleep "$timeout" >/dev/null 2>&1 &
    watchdog=$!
fi
# wait returns early when a trapped signal comes or the watchdog ends: wait until the child has ended.
status=
while [ -z "$status" ]; do
    which=
    wait -n -p which $child $watchdog
    code=$?
    if [ "${which:-}" = "$child" ]; then
        status=$code
    elif [ -n "${which:-}" ] && [ "$which" = "$watchdog" ]; then
        echo "isolated.sh: timed out after $timeout s" >&2
        kill -TERM -- "-$child" 2>/dev/null
        watchdog=
    fi
done
[ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
exit "$status"
