#!/bin/sh
# A gamepad made by the kernel (uinput), plugged into the running game on a display of its
# own (Xvfb -displayfd, openbox), as a player plugs one in: Start begins a game, Back pauses
# it, the D-pad moves the item and takes the game up again, A turns, and unplugging the pad
# pauses the game, which the keyboard then takes up. What the game does is read from the
# playfield on the screen.
# Usage: pads_e2e.sh pelmora e2e_field_cells
#        Exits 77 (skipped) where no pad can be made: no writable /dev/uinput, no
#        python3-evdev, or no device node for the pad (no udev); or when a tool is missing.
set -u
game=$1
cells=$2

[ -w /dev/uinput ] || {
    echo "no writable /dev/uinput (the kernel's uinput module makes the virtual pad): skipped"
    exit 77
}

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
. "$(dirname "$0")/play_keys.sh"
need_python_module evdev python3-evdev
need_tools Xvfb openbox xdotool xprop xwininfo import xset
start_display
xset r off

mkdir "$work/play" && cd "$work/play" || fail "no work folder"
# Without a udev daemon (a container) nobody announces the new pad: SDL then watches
# /dev/input itself, as it does in the containers it knows.
[ -S /run/udev/control ] || export SDL_JOYSTICK_DISABLE_UDEV=1
open_game
places="20,20"
client_of "$block1"

# The pad, plugged in once the game is open; it reads its commands from a pipe.
mkfifo "$work/pad" || fail "no pipe"
"$python" "$(dirname "$0")/uinput_pad.py" <"$work/pad" >"$work/pad.out" 2>&1 &
pids="$! $pids"
exec 3>"$work/pad"
for _ in $(seq 100); do
    grep -q . "$work/pad.out" && break
    sleep 0.05
done
case $(head -n 1 "$work/pad.out") in
ready*) ;;
*)
    echo "$(head -n 1 "$work/pad.out"): skipped"
    exit 77
    ;;
esac
pad() { echo "$*" >&3; }
tap() {
    pad press "$1"
    sleep 0.1
    pad release "$1"
}

# The item falls (or moves) within two seconds.
running() {
    read_fields $places
    before=$field1
    for _ in $(seq 7); do
        sleep 0.3
        read_fields $places
        [ "$field1" != "$before" ] && return 0
    done
    return 1
}
expect_running() { running || fail "$1: the game does not run: $field1"; }

# The game takes the pad a moment after it appears: Start until a game runs.
started=no
for _ in $(seq 10); do
    tap BTN_START
    running && started=yes && break
done
[ $started = yes ] || fail "Start began no game: $(cat "$work/game.err")"
tap BTN_SELECT
expect_still "Back"
left=$(left_of "$field1")
pad hat -1
sleep 0.1
pad hat 0
for _ in $(seq 20); do
    read_fields $places
    [ "$(left_of "$field1")" -eq $((left - 1)) ] && break
    sleep 0.1
done
[ "$(left_of "$field1")" -eq $((left - 1)) ] || fail "the D-pad did not move the item left: $field1"
expect_running "the D-pad, after the pause"
tap BTN_SELECT
expect_still "Back, again"
tap BTN_SOUTH
expect_running "A, after the pause"

# Unplugged, the pad pauses the game; the keyboard takes it up.
pad quit
exec 3>&-
expect_still "the pad unplugged"
xdotool key Left
expect_running "← after the pad went"
echo "a pad plugged in, played and unplugged"
