#!/bin/sh
# Installs the Debian packages Pelmora needs, and only those that are missing, so a second run
# costs nothing and never asks for a password twice.
#
#   sh tools/install-deps.sh          what building and playing needs (`make run`)
#   sh tools/install-deps.sh --test   that, and what the whole suite, the package build and
#                                     CI need besides (`make test`, `make package`, .ci/run)
set -eu

# The compiler and the build tools, Qt, SDL, the X11 libraries of the windows and the keys,
# the icon renderer, and a font with Chinese characters, without which no caption can be read.
BUILD_PACKAGES="
build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools libgl-dev
libsdl2-dev
libxcb1-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
librsvg2-bin gzip
fonts-noto-cjk
"

# The suite's rigs: the test frameworks, the compiler cache, clang with its sanitizers and
# tools, a sound server, X servers, window managers, input methods, the accessibility bus with
# pyatspi, a Wayland compositor, the kernel's virtual gamepads from Python, the Debian
# packaging tools, and stress-ng for the runs under load.
TEST_PACKAGES="
ccache
libgtest-dev libgmock-dev libbenchmark-dev
clang libclang-rt-dev clang-format clang-tidy
pulseaudio pulseaudio-utils
xvfb xauth imagemagick x11-utils x11-xserver-utils xdotool strace acl
libxtst-dev libxrandr-dev x11-xkb-utils
fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 ibus ibus-libpinyin dbus-daemon dbus-bin
at-spi2-core python3-pyatspi python3-evdev
python3
openbox desktop-file-utils appstream lintian dpkg-dev file
sway xwayland wtype grim qt6-wayland util-linux qt6-gtk-platformtheme
debhelper devscripts autopkgtest diffoscope-minimal faketime locales git
stress-ng
"

case "${1:-}" in
"") PACKAGES=$BUILD_PACKAGES ;;
--test) PACKAGES="$BUILD_PACKAGES $TEST_PACKAGES" ;;
*)
    echo "usage: sh tools/install-deps.sh [--test]" >&2
    exit 2
    ;;
esac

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
