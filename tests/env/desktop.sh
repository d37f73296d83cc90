#!/usr/bin/env bash
# A private X desktop for tests and for running without a display:
# Xvfb on a free display, openbox as window manager, tint2 as panel (taskbar, tray, work area),
# picom as compositor when ZORVEK_COMPOSITOR=1.
#   desktop.sh start STATEDIR   starts it; STATEDIR/display holds ":N", STATEDIR/pids the process ids
#   desktop.sh stop STATEDIR    ends exactly the processes it started
set -u
cmd=${1:?start|stop}
state=${2:?state folder}

stop() {
    [ -f "$state/pids" ] || return 0
    # Reverse order: compositor and panel before the window manager, the X server last.
    tac "$state/pids" | while read -r pid; do
        kill "$pid" 2>/dev/null
    done
    for _ in $(seq 50); do
        alive=0
        while read -r pid; do kill -0 "$pid" 2>/dev/null && alive=1; done <"$state/pids"
        [ $alive = 0 ] && break
        sleep 0.1
    done
    while read -r pid; do kill -9 "$pid" 2>/dev/null; done <"$state/pids"
    [ -d "$state/home" ] && rm -rf "$state/home"
    rm -f "$state/pids" "$state/display"
}

wait_for() { # seconds, command...
    local limit=$(($1 * 10))
    shift
    for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

start() {
    mkdir -p "$state"
    stop
    : >"$state/pids"
    local n
    for n in $(seq 90 190); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$state/xvfb.log" 2>&1 &
        echo $! >>"$state/pids"
        if wait_for 10 xdpyinfo -display ":$n"; then
            break
        fi
        kill "$(tail -n1 "$state/pids")" 2>/dev/null
        sed -i '$d' "$state/pids"
    done
    export DISPLAY=":$n"
    xdpyinfo >/dev/null 2>&1 || { echo "desktop.sh: no X server could be started" >&2; exit 1; }
    # openbox and tint2 write their configuration into HOME: give them their own.
    mkdir -p "$state/home"
    export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_CACHE_HOME="$state/home/.cache"
    openbox --sm-disable >"$state/openbox.log" 2>&1 &
    echo $! >>"$state/pids"
    wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        echo "desktop.sh: openbox did not come up" >&2
    tint2 >"$state/tint2.log" 2>&1 &
    echo $! >>"$state/pids"
    # The panel is up when the window manager has taken its strut into the work area.
    wait_for 10 sh -c 'xprop -root _NET_WORKAREA | grep -qv " 0, 0, 1280, 1024"' ||
        echo "desktop.sh: tint2 did not reserve its strut" >&2
    if [ "${ZORVEK_COMPOSITOR:-0}" = 1 ] && command -v picom >/dev/null; then
        picom --backend xrender >"$state/picom.log" 2>&1 &
        echo $! >>"$state/pids"
    fi
    echo "$DISPLAY" >"$state/display"
    echo "desktop ready on $DISPLAY"
}

case "$cmd" in
start) start ;;
stop) stop ;;
*) echo "usage: desktop.sh start|stop STATEDIR" >&2; exit 2 ;;
esac
