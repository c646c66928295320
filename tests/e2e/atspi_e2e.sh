#!/bin/sh
# What a screen reader is told of the game, through the AT-SPI bus as Orca reads it: the real
# game on a display of its own, with a session bus and an accessibility bus of its own, read
# by tests/e2e/atspi_check.py (pyatspi).
# Usage: atspi_e2e.sh pelmora BUILD      Exits 77 (skipped) when a needed tool is missing or the
# accessibility bus does not start.
set -u
game=$1 build=$2
check=$(cd "$(dirname "$0")" && pwd)/atspi_check.py

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop dbus-daemon dbus-send
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "no at-spi-bus-launcher: skipped"; exit 77; }
need_python_module pyatspi python3-pyatspi

start_display

# A session bus of our own, and the accessibility bus its launcher starts beside it.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$work/bus" 4>"$work/bus.pid" || fail "no session bus"
pids="$(cat "$work/bus.pid") $pids"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >"$work/atspi.log" 2>&1 &
pids="$! $pids"
started=
for _ in $(seq 200); do
    if dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1; then
        started=1
        break
    fi
    sleep 0.05
done
[ -n "$started" ] || { echo "the accessibility bus did not start: $(tail -3 "$work/atspi.log"); skipped"; exit 77; }

# The game in a folder of its own, with five places of -1 points, so that any result asks
# for a name.
folder=$work/game
mkdir -p "$folder" || fail "no game folder"
for file in $(cat "$build/data-files.txt"); do cp "$build/$file" "$folder/" || fail "no $file"; done
"$python" -c 'import struct, sys
sys.stdout.buffer.write((b"old".ljust(10) + struct.pack("<iid", 0, -1, 45000.0) + bytes(24)) * 5)' \
    >"$folder/record.sav" || fail "cannot write record.sav"
cd "$folder" || fail "no game folder"
# Qt's bridge to the bus, without a desktop setting that asks for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
open_game
"$python" "$check" || fail "the accessible tree is not what a screen reader needs"
echo "E2E passed"
