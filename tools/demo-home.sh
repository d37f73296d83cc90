#!/usr/bin/env bash
# Runs a command as the demo's own user: HOME and the XDG folders in DIR (kept between runs, so the boss key
# stays set), and, as root, DIR/opt in place of /opt, so that the installed copy the program makes at start
# never lands in the machine's own /opt.
#   demo-home.sh DIR -- command...
set -eu
dir=${1:?home folder}
shift
[ "${1:-}" = -- ] && shift
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
export HOME="$dir"
export XDG_CONFIG_HOME="$dir/.config" XDG_DATA_HOME="$dir/.local/share" XDG_CACHE_HOME="$dir/.cache"
export XDG_STATE_HOME="$dir/.local/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$dir/Desktop" "$dir/opt"
[ -f "$XDG_CONFIG_HOME/user-dirs.dirs" ] || printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
if [ "$(id -u)" = 0 ]; then
    # The desktop's browser refuses to start as root, so the link buttons' addresses would show nowhere:
    # as root they open in a chromium of the demo's own, without its sandbox, with a profile in DIR.
    cat >"$XDG_DATA_HOME/applications/zorvek-demo-browser.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Demo browser
Exec=chromium --no-sandbox --test-type --no-first-run --user-data-dir=$dir/demo-browser %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;
NoDisplay=true
DESKTOP
    cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=zorvek-demo-browser.desktop
x-scheme-handler/https=zorvek-demo-browser.desktop
text/html=zorvek-demo-browser.desktop
LIST
    exec unshare --mount --propagation private sh -c 'mount --bind "$0" /opt && exec "$@"' "$dir/opt" "$@"
fi
exec "$@"
