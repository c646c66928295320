#!/bin/sh
# Starts the real game on the X display, checks its window, presses F5 and reads the
# playfield from a screenshot. Usage: single_e2e.sh pelmora e2e_shot_check shot.png
# Exits 77 (skipped) when a needed X tool is missing.
set -u
game=$1
check=$2
shot=$3

for tool in xwininfo xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done

SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

fail() {
    echo "E2E failed: $*" >&2
    exit 1
}

# Wait for the window to be mapped.
info=
for _ in $(seq 100); do
    info=$(xwininfo -name Pelmora 2>/dev/null) && echo "$info" | grep -q IsViewable && break
    info=
    sleep 0.1
done
[ -n "$info" ] || fail "no mapped window titled Pelmora"

field() { echo "$info" | sed -n "s/^ *$1: *//p" | head -n 1; }
id=$(echo "$info" | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
x=$(field "Absolute upper-left X")
y=$(field "Absolute upper-left Y")
width=$(field Width)
height=$(field Height)
echo "window $id at $x,$y, $width x $height"
[ "$width" -eq 356 ] || fail "client width $width, not 356"
menubar=$((height - 453))
[ "$menubar" -ge 10 ] && [ "$menubar" -le 60 ] || fail "client height $height is not 453 + a menu bar"

# The window asks for no taskbar button of its own.
if command -v xprop >/dev/null 2>&1; then
    xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
        fail "the window does not ask to be kept off the taskbar"
fi

xdotool windowfocus --sync "$id" || fail "cannot focus the window"
xdotool key F5
# Long enough to draw, short enough that the item is still near the top.
sleep 0.4
kill -0 "$pid" 2>/dev/null || fail "the game ended after F5"
import -window root "$shot" || fail "no screenshot"
"$check" "$shot" "$x" "$y" "$height" || fail "the screenshot does not show the game"
