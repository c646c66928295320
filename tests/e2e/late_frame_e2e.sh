#!/bin/sh
# Under a window manager that tells a window's frame only once the window is mapped, and
# never configures the window after that (as KWin does): the one-player window is centred on
# the 1024 x 768 screen by its outer box, the frame it was told included, within 1 px.
# Usage: late_frame_e2e.sh pelmora e2e_late_frame_wm SCALE...
set -u
game=$1 wm_tool=$2
shift 2

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb xdotool xprop xwininfo
[ -x "$wm_tool" ] || { echo "no window manager tool: skipped"; exit 77; }

start_xvfb
# A frame of 4 px at the sides and the bottom and 30 px at the top.
PELMORA_WM="$wm_tool 4 4 30 4"
start_window_manager
cd "$work" || fail "no work folder"

for scale in "$@"; do
    QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
    game_pid=$!
    pids="$game_pid $pids"
    width=$(awk -v r="$scale" 'BEGIN { printf "%d", 356 * r + 0.5 }')
    window=$(wait_window Pelmora "$width") || fail "no one-player window $width px wide at $scale"
    # The game moves the window once it is told the frame: the place is looked at for up to
    # five seconds, and a window that stays a frame's margins off centre fails.
    centred=
    for _ in $(seq 100); do
        outer_box "$window" && [ "$top" -eq 30 ] && outer_centred_on 0 0 1024 768 &&
            centred=yes && break
        sleep 0.05
    done
    [ -n "$centred" ] || fail "at $scale the frame ${outer_w:-?}x${outer_h:-?} at ${outer_x:-?},${outer_y:-?} is not centred: ${verdict:-no frame told}"
    echo "at $scale: frame ${outer_w}x${outer_h} at $outer_x,$outer_y, $verdict"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
done
echo "E2E passed"
