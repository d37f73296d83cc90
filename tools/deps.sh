#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -eu
packages=(
    cmake g++ make pkg-config python3 clang-format
    qt6-base-dev qt6-tools-dev libgl1-mesa-dri
    libxcb1-dev libxcb-keysyms1-dev libxcb-shape0-dev libxcb-xkb-dev libxkbcommon-x11-dev libx11-dev libbenchmark-dev
    xvfb xserver-xorg-core xserver-xorg-video-dummy xauth xdotool openbox tint2 x11-utils x11-xserver-utils
    x11-xkb-utils wmctrl imagemagick xdg-utils picom
    strace lintian desktop-file-utils appstream dpkg-dev
    # The tests' own tools: ip for a network namespace of their own, gio for launching a desktop entry, xclip
    # for what a window of ours copied
    iproute2 libglib2.0-bin xclip
    fonts-noto-cjk
    # Qt's own texts (the standard buttons, the file dialog) in the desktop's language
    qt6-translations-l10n
    # Input methods: the Qt 6 and GTK 3 (chromium) modules of fcitx5 (the Qt one of ibus comes with libqt6gui6), and fcitx5 with
    # pinyin and a session bus for the Chinese input test
    fcitx5 fcitx5-frontend-qt6 fcitx5-frontend-gtk3 fcitx5-pinyin dbus-daemon
    # Wayland sessions: the desktop portal with KDE's backend and global-shortcut daemon, weston's headless
    # compositor for the session's display, and Qt's Wayland platform, which the program must not pick there
    # while XWayland is at hand
    xdg-desktop-portal xdg-desktop-portal-kde libkf5globalaccel-bin dbus-bin weston qt6-wayland
    # A Wayland session's own test desktop: weston with XWayland, on the X server weston takes its input from
    xwayland
    # A panel's StatusNotifier watcher and host on a test's own session bus: GLib's D-Bus from Python, gdbus
    python3-gi libglib2.0-bin
    # Other window managers the game must work under: Xfce's and KDE's (its X11 one)
    xfwm4 kwin-x11
    # The browser every page of the program runs in
    chromium
    # A sound server with no card behind it, which the mute test records
    pulseaudio pulseaudio-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=
[ "$(id -u)" = 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
