#!/bin/sh
# Installs the Debian packages Pelmora needs to build, test and run, and only those
# that are missing, so a second run costs nothing and never asks for a password twice.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config ccache
qt6-base-dev qt6-base-dev-tools libgl-dev
libsdl2-dev pulseaudio pulseaudio-utils
libgtest-dev libgmock-dev libbenchmark-dev
clang libclang-rt-dev clang-format
clang-tidy
fonts-noto-cjk
xvfb xauth imagemagick x11-utils x11-xserver-utils xdotool libxcb1-dev strace acl
libxkbcommon-dev libxkbcommon-x11-dev libxtst-dev x11-xkb-utils
fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 ibus ibus-libpinyin dbus-daemon dbus-bin
python3
librsvg2-bin gzip
openbox desktop-file-utils appstream lintian dpkg-dev file
sway xwayland wtype grim qt6-wayland util-linux qt6-gtk-platformtheme
debhelper devscripts autopkgtest diffoscope-minimal faketime locales
stress-ng
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
