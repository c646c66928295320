#!/bin/sh
# Starts the real game on an X display of its own (Xvfb -displayfd, no window manager),
# checks its window, presses F5 and reads the playfield from a screenshot.
# Usage: single_e2e.sh pelmora e2e_shot_check shot.png
# Exits 77 (skipped) when a needed X tool is missing.
set -u
game=$1
check=$2
shot=$3

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb xwininfo xdotool import
start_xvfb

SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
pid=$!
pids="$pid $pids"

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
# The first picture that shows the game counts: the item is drawn within moments of F5 and
# stays near the top for seconds, but a busy machine may take a while to draw it. Ten seconds
# at most.
shown=
for _ in $(seq 40); do
    sleep 0.25
    kill -0 "$pid" 2>/dev/null || fail "the game ended after F5"
    import -window root "$shot" || fail "no screenshot"
    "$check" "$shot" "$x" "$y" "$height" 2>"$work/check.err" && { shown=yes; break; }
done
[ -n "$shown" ] || fail "the screenshot does not show the game: $(cat "$work/check.err")"
