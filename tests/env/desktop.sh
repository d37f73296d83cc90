#!/usr/bin/env bash
# A private X desktop for tests and for running without a display: an X server on a display it picks
# itself, a window manager (openbox, or Xfce's or KDE's), tint2 as panel (taskbar, tray, work area), picom as
# compositor on request. Or a Wayland session: weston with its own shell and panel, and XWayland.
#   desktop.sh start STATEDIR [options]   starts it; STATEDIR/display holds ":N", STATEDIR/pids the
#                                        processes ("pid starttime"), STATEDIR/layout the keyboard layout,
#                                        with weston STATEDIR/wayland the Wayland socket's path and
#                                        STATEDIR/input-display the display that takes the input
#   desktop.sh stop STATEDIR              ends exactly the processes it started
#   desktop.sh reset-keyboard STATEDIR    the desktop's own layout again, Caps Lock and Num Lock off
# Options of start (the defaults give the standard test desktop):
#   --server xvfb|xorg|weston  Xvfb (default), or Xorg with its dummy driver, whose RandR outputs stand
#                          side by side as separate monitors the way a player's do, or weston (on its
#                          X11 backend in an Xvfb of its own) with XWayland: weston is the window manager
#                          and its panel the only one (no tray, no _NET_WORKAREA); one screen, and none of
#                          --wm, --panel, --compositor
#   --screens N            N screens (1): with xorg, N monitors left to right (RandR, which the server
#                          also shows as Xinerama heads); with xvfb, N screens joined by Xinerama, which
#                          this Xvfb (21.1) puts all at 0,0, so the heads overlap
#   --size WxH[,WxH...]    size of each screen (1280x1024), one size for all or one per screen;
#                          2560x2048 with --dpi 192 for scale 2
#   --dpi N                resolution the X server reports (96)
#   --wm openbox|xfwm4|kwin  the window manager (openbox): Xfce's xfwm4 or KDE's kwin_x11, each as it runs
#                          without its desktop's session, compositing off
#   --panel tint2|none     the panel, which reserves its strip of the work area and holds the tray (tint2)
#   --layout us|fr|de|...  keyboard layout (us)
#   --compositor on|off    picom with its xrender backend (off; on when ZORVEK_COMPOSITOR=1)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/procs.sh"
. "$here/session-bus.sh"
cmd=${1:?start|stop|reset-keyboard}
state=${2:?state folder}
shift 2

server=xvfb screens=1 size=1280x1024 dpi=96 wm=openbox panel=tint2 layout=us compositor=off
[ "${ZORVEK_COMPOSITOR:-0}" = 1 ] && compositor=on

usage() {
    echo "usage: desktop.sh start STATEDIR [--server xvfb|xorg|weston] [--screens N] [--size WxH[,WxH...]] [--dpi N]" \
        "[--wm openbox|xfwm4|kwin] [--panel tint2|none] [--layout L] [--compositor on|off]" \
        "| stop STATEDIR | reset-keyboard STATEDIR" >&2
    exit 2
}

stop() {
    [ -f "$state/pids" ] && proc_end_all "$state/pids"
    [ -d "$state/home" ] && rm -rf "$state/home"
    rm -f "$state/pids" "$state/display" "$state/layout" "$state/wayland" "$state/input-display"
    [ -d "$state/runtime" ] && rm -rf "$state/runtime"
    return 0
}

fail() {
    echo "desktop.sh: $*" >&2
    local log
    for log in "$state"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    stop
    exit 1
}

wait_for() { # seconds, command...
    local limit=$(($1 * 10))
    shift
    for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

# The work area as "x y w h", empty when the window manager has not set it.
work_area() {
    xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p'
}
root_size() {
    xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p'
}
# With a panel, the work area is the root less the panel's strip; without, the whole root.
work_area_ready() {
    local area root
    area=$(work_area)
    root=$(root_size)
    [ -n "$area" ] && [ -n "$root" ] || return 1
    set -- $area $root
    if [ "$panel" = none ]; then
        [ "$1 $2 $3 $4" = "0 0 $5 $6" ]
    else
        [ "$3" -le "$5" ] && [ "$4" -le "$6" ] && [ "$(($3 * $4))" -lt "$(($5 * $6))" ]
    fi
}

reset_keyboard() {
    local want input=$DISPLAY
    want=$(cat "$state/layout" 2>/dev/null || echo us)
    # Under weston the keys come from its input display, whose layout weston takes.
    [ -f "$state/input-display" ] && input=$(cat "$state/input-display")
    # Also undoes any key mapping a test changed (xmodmap).
    setxkbmap -layout "$want" || return 1
    [ "$input" = "$DISPLAY" ] || DISPLAY=$input setxkbmap -layout "$want" || return 1
    local q
    q=$(xset q) || return 1
    if echo "$q" | grep -q "Caps Lock: *on"; then DISPLAY=$input xdotool key Caps_Lock || return 1; fi
    if echo "$q" | grep -q "Num Lock: *on"; then DISPLAY=$input xdotool key Num_Lock || return 1; fi
    ! xset q | grep -Eq "(Caps|Num) Lock: *on"
}

# Starts a server whose command line is "$@" and waits until it has written its display number on fd 3:
# the server picks a free display itself, never someone else's, whatever else runs on the machine. It
# picks by the sockets it can bind, and a network namespace has sockets of its own: from a test's private
# network (ZORVEK_HOST_NET, env/isolated.sh) the server starts in the machine's, where the others are.
start_server() { # name log command...
    local name=$1 log=$2
    shift 2
    rm -f "$state/displayfd"
    if [ -n "${ZORVEK_HOST_NET:-}" ] && [ "$(readlink "$ZORVEK_HOST_NET")" != "$(readlink /proc/self/ns/net)" ]; then
        set -- nsenter --net="$ZORVEK_HOST_NET" "$@"
    fi
    "$@" 3>"$state/displayfd" >"$log" 2>&1 &
    local pid=$!
    proc_record "$pid" "$state/pids"
    wait_for 20 grep -q '^[0-9]' "$state/displayfd" || fail "$name did not start"
    export DISPLAY=":$(head -n1 "$state/displayfd")"
    rm -f "$state/displayfd"
    kill -0 "$pid" 2>/dev/null && xdpyinfo >/dev/null 2>&1 || fail "$name did not start"
}

start_xvfb() { # sizes...
    local args=(-nolisten tcp -noreset -dpi "$dpi") i=0 s
    for s in "$@"; do args+=(-screen "$i" "${s}x24") i=$((i + 1)); done
    [ "$screens" -gt 1 ] && args+=(+xinerama)
    start_server Xvfb "$state/xvfb.log" Xvfb -displayfd 3 "${args[@]}"
}

# Xorg with the dummy driver: one frame buffer, and the monitors as RandR outputs (DUMMY0, DUMMY1, ...)
# set to their sizes left to right, the way a desktop with several monitors has them.
start_xorg() { # sizes...
    local total=0 tallest=0 w h s
    for s in "$@"; do
        w=${s%x*} h=${s#*x}
        total=$((total + w))
        [ "$h" -gt "$tallest" ] && tallest=$h
    done
    mkdir -p "$state/xorg.d"
    # It must never take the machine's own screen, keyboard or mouse: no console or VT (a seat of its own,
    # which has none, and the dummy driver, which asks for none), no hot-plug, and as core devices two
    # inert ones fed by a socket nobody writes to, in place of the default ones on the machine's mouse and
    # keyboard; the tests' input goes through XTest.
    cat >"$state/xorg.conf" <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
    Option "DontZap" "true"
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen "screen"
    InputDevice "pointer" "CorePointer"
    InputDevice "keyboard" "CoreKeyboard"
EndSection
Section "InputDevice"
    Identifier "pointer"
    Driver "inputtest"
    Option "SocketPath" "$state/xorg-pointer.socket"
    Option "DeviceType" "Pointer"
EndSection
Section "InputDevice"
    Identifier "keyboard"
    Driver "inputtest"
    Option "SocketPath" "$state/xorg-keyboard.socket"
    Option "DeviceType" "Keyboard"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam $((total * tallest * 4 / 1024 + 4096))
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 1.0-2000.0
    VertRefresh 1.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $total $tallest
    EndSubSection
EndSection
EOF
    # The server binary itself: the setuid wrapper in front of it admits console users only.
    start_server Xorg "$state/xorg.out" /usr/lib/xorg/Xorg -displayfd 3 -config "$state/xorg.conf" \
        -configdir "$state/xorg.d" -logfile "$state/xorg.log" -nolisten tcp -noreset -dpi "$dpi" \
        -seat zorvek-test -novtswitch -keeptty
    local args=() x=0 i=0 mode khz
    for s in "$@"; do
        w=${s%x*} h=${s#*x}
        mode="zorvek$s"
        # 20 frames a second keep the pixel clock of large screens within the driver's limit.
        khz=$(((w + 80) * (h + 30) * 20 / 1000))
        xrandr --newmode "$mode" "$((khz / 1000)).$(printf %03d $((khz % 1000)))" \
            "$w" $((w + 8)) $((w + 40)) $((w + 80)) "$h" $((h + 3)) $((h + 6)) $((h + 30)) 2>/dev/null
        xrandr --addmode "DUMMY$i" "$mode" || fail "no mode $s for DUMMY$i"
        args+=(--output "DUMMY$i" --mode "$mode" --pos "${x}x0")
        x=$((x + w)) i=$((i + 1))
    done
    xrandr --fb "${total}x${tallest}" "${args[@]}" || fail "the monitors could not be set"
    [ "$(xrandr --listmonitors | head -n1)" = "Monitors: $screens" ] ||
        fail "the server shows $(xrandr --listmonitors | head -n1) instead of $screens monitors"
}

# weston with its desktop shell, whose panel takes the top of what a window is maximised to, and XWayland,
# which weston starts for the first X client on a display it picks itself and names in its log. weston runs
# on its X11 backend in an Xvfb of its own: its headless backend has no seat, and XWayland without one ends
# on the first XTest event. So the input goes to that Xvfb (STATEDIR/input-display), from which weston
# passes it on as a player's keyboard and mouse; the program and the tests' look-ups are on XWayland
# (STATEDIR/display). Its Wayland sockets lie in a runtime folder of the desktop's own.
start_weston() { # size
    local w=${1%x*} h=${1#*x} runtime="$state/runtime" log="$state/weston.log"
    # One pixel more each way, outside weston's window: see below.
    start_xvfb "$((w + 1))x$((h + 1))"
    local input=$DISPLAY
    echo "$input" >"$state/input-display"
    mkdir -m 0700 -p "$runtime"
    cat >"$state/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=top
locking=false
animation=none
startup-animation=none
[input-method]
path=
EOF
    local cmd=(weston --backend=x11-backend.so --width="$w" --height="$h" --use-pixman --socket=wayland-zorvek
        --config="$state/weston.ini" --xwayland --debug)
    if [ -n "${ZORVEK_HOST_NET:-}" ] && [ "$(readlink "$ZORVEK_HOST_NET")" != "$(readlink /proc/self/ns/net)" ]; then
        cmd=(nsenter --net="$ZORVEK_HOST_NET" "${cmd[@]}")
    fi
    XDG_RUNTIME_DIR=$runtime "${cmd[@]}" >"$log" 2>&1 &
    local pid=$!
    proc_record "$pid" "$state/pids"
    wait_for 20 grep -q 'xserver listening on display :[0-9]' "$log" || fail "weston did not start with XWayland"
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n1)
    export DISPLAY
    echo "$runtime/wayland-zorvek" >"$state/wayland"
    # XWayland starts with this first client; weston's X window manager is up once it names itself.
    wait_for 20 xdpyinfo || fail "XWayland did not start on $DISPLAY"
    wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        fail "weston's X window manager did not come up"
    wait_for 20 pgrep -P "$pid" -f weston-desktop-shell || fail "weston's desktop shell did not start"
    # weston takes the pointer's place from where it enters its window and then follows its moves
    # relatively: enter once, so that both have the pointer at the same point from then on.
    DISPLAY=$input xdotool mousemove "$w" "$h" sleep 0.1 mousemove "$((w / 2))" "$((h / 2))" ||
        fail "no pointer on weston's input display"
    wait_for 10 sh -c "xdotool getmouselocation | grep -q '^x:$((w / 2)) y:$((h / 2)) '" ||
        fail "weston's pointer does not follow its input display: $(xdotool getmouselocation)"
}

# A session bus for xfwm4, which reads its settings through xfconfd and does not run without. It has no
# service folders: nothing starts on it but xfconfd, started here. Its address goes to "bus-address".
start_xfconf() {
    session_bus_start "$state" || fail "the window manager's session bus did not start"
    local bus=$SESSION_BUS xfconfd
    xfconfd=$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.xfce.Xfconf.service 2>/dev/null)
    [ -x "$xfconfd" ] || fail "no xfconfd (package xfconf)"
    DBUS_SESSION_BUS_ADDRESS=$bus "$xfconfd" >"$state/xfconfd.log" 2>&1 &
    proc_record $! "$state/pids"
    wait_for 10 env DBUS_SESSION_BUS_ADDRESS="$bus" sh -c 'dbus-send --session --print-reply \
        --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.xfce.Xfconf | grep -q "true"' ||
        fail "xfconfd did not come onto the window manager's bus"
}

# The window manager, up once it names itself on the root (_NET_SUPPORTING_WM_CHECK). None of them has the
# session bus desktop.sh may be started from (a player's): xfwm4 has one of its own, the others none.
start_wm() {
    local bus=
    if [ "$wm" = xfwm4 ]; then
        start_xfconf
        bus=$(head -n1 "$state/bus-address")
    fi
    (
        unset DBUS_SESSION_BUS_ADDRESS
        [ -n "$bus" ] && export DBUS_SESSION_BUS_ADDRESS=$bus
        case "$wm" in
        openbox) exec openbox --sm-disable ;;
        xfwm4) export NO_AT_BRIDGE=1 && exec xfwm4 --compositor=off --sm-client-disable ;;
        # No compositing (KWIN_COMPOSE=N), which would want OpenGL of the server. Without a session bus it has
        # no shortcuts (kglobalaccel comes through one) and manages windows all the same.
        kwin) export KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb && exec kwin_x11 --replace ;;
        esac
    ) >"$state/$wm.log" 2>&1 &
    proc_record $! "$state/pids"
    wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        fail "$wm did not come up"
}

start() {
    while [ $# -gt 0 ]; do
        case "$1" in
        --server) server=$2 ;;
        --screens) screens=$2 ;;
        --size) size=$2 ;;
        --dpi) dpi=$2 ;;
        --wm) wm=$2 ;;
        --panel) panel=$2 ;;
        --layout) layout=$2 ;;
        --compositor) compositor=$2 ;;
        *) usage ;;
        esac
        shift 2 || usage
    done
    [[ "$server" =~ ^(xvfb|xorg|weston)$ && "$screens" =~ ^[1-8]$ && "$dpi" =~ ^[0-9]+$ ]] || usage
    [[ "$size" =~ ^[0-9]+x[0-9]+(,[0-9]+x[0-9]+)*$ ]] || usage
    local -a sizes
    IFS=, read -r -a sizes <<<"$size"
    [ "${#sizes[@]}" = 1 ] || [ "${#sizes[@]}" = "$screens" ] || usage
    while [ "${#sizes[@]}" -lt "$screens" ]; do sizes+=("${sizes[0]}"); done
    [[ "$wm" =~ ^(openbox|xfwm4|kwin)$ && "$panel" =~ ^(tint2|none)$ ]] || usage
    [[ "$compositor" =~ ^(on|off)$ && "$layout" =~ ^[a-z]+$ ]] || usage
    if [ "$server" = weston ]; then
        # weston is the window manager, compositor and panel; it has one output here.
        [ "$screens" = 1 ] && [ "$wm" = openbox ] && [ "$panel" = tint2 ] || usage
        wm=weston panel=weston compositor=weston
    fi

    mkdir -p "$state"
    stop
    : >"$state/pids"
    rm -f "$state"/*.log
    if [ "$server" = weston ]; then
        start_weston "${sizes[0]}"
    elif [ "$server" = xorg ]; then
        start_xorg "${sizes[@]}"
    else
        start_xvfb "${sizes[@]}"
    fi
    echo "$layout" >"$state/layout"
    setxkbmap -layout "$layout" || fail "keyboard layout $layout"

    # The window manager and tint2 write their configuration into HOME: give them their own.
    mkdir -p "$state/home"
    export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_CACHE_HOME="$state/home/.cache"
    [ "$server" = weston ] || start_wm
    if [ "$server" = weston ]; then
        : # weston's panel, which publishes no work area
    elif [ "$panel" = tint2 ]; then
        tint2 >"$state/tint2.log" 2>&1 &
        proc_record $! "$state/pids"
    fi
    # Up when the window manager has taken the panel's strut into the work area.
    [ "$server" = weston ] || wait_for 10 work_area_ready || fail "no work area for --panel $panel: $(work_area)"
    if [ "$compositor" = on ]; then
        picom --backend xrender >"$state/picom.log" 2>&1 &
        proc_record $! "$state/pids"
        # A compositing manager owns the _NET_WM_CM_S<screen> selection, which picom does with a window of
        # its own named after it.
        wait_for 10 sh -c 'xwininfo -root -children | grep -q "\"picom\""' || fail "picom did not come up"
    fi
    reset_keyboard >/dev/null 2>&1 || fail "keyboard could not be reset"
    echo "$DISPLAY" >"$state/display"
    echo "desktop ready on $DISPLAY: $server, $screens x $size, dpi $dpi, wm $wm, panel $panel, layout $layout, compositor $compositor"
}

case "$cmd" in
start) start "$@" ;;
stop) stop ;;
reset-keyboard)
    [ -f "$state/display" ] || { echo "desktop.sh: no desktop in $state" >&2; exit 1; }
    export DISPLAY=$(cat "$state/display")
    reset_keyboard >/dev/null || { echo "desktop.sh: keyboard could not be reset" >&2; exit 1; }
    ;;
*) usage ;;
esac
