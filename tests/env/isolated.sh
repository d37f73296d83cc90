#!/usr/bin/env bash
# Runs one test in its own temporary HOME and XDG folders, so that nothing touches the real home,
# /opt or the user's settings. http and https open in a recording "browser" that appends each address
# to $ZORVEK_OPENED_LOG.
#   isolated.sh [--desktop STATEDIR] -- command...
# Without --desktop the test runs on Qt's offscreen platform with no X connection.
set -u
here=$(cd "$(dirname "$0")" && pwd)
desktop_state=
while [ $# -gt 0 ]; do
    case "$1" in
    --desktop) desktop_state=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done

root=$(mktemp -d "${TMPDIR:-/tmp}/zorvek-test.XXXXXX")
cleanup() { [ "${ZORVEK_KEEP_TMP:-0}" = 1 ] || rm -rf "$root"; }
trap cleanup EXIT

export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$root/runtime"
export ZORVEK_TEST_ROOT="$root" ZORVEK_OPENED_LOG="$root/opened.log"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$HOME/Desktop"
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
: >"$ZORVEK_OPENED_LOG"
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER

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

[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-background-networking --disable-component-update"

if [ -n "$desktop_state" ]; then
    [ -f "$desktop_state/display" ] || { echo "isolated.sh: the test desktop is not running" >&2; exit 1; }
    export DISPLAY=$(cat "$desktop_state/display")
    export QT_QPA_PLATFORM=xcb
    export ZORVEK_DESKTOP_STATE="$desktop_state"
else
    unset DISPLAY WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=offscreen
    # Without a display xdg-open skips the desktop's handlers and asks $BROWSER.
    export BROWSER="$root/record-browser"
fi
# The program installs a copy of itself under /opt at start; as root, the test gets a private, empty
# /opt of its own (a mount namespace) so that the real one is never touched.
if [ "$(id -u)" = 0 ]; then
    exec unshare --mount --propagation private sh -c 'mount -t tmpfs -o mode=0755 zorvek-opt /opt && exec "$@"' sh "$@"
fi
exec "$@"
