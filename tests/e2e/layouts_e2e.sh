#!/bin/sh
# Both players' keys and the one-player keys on the keyboard layouts players have: us, de, fr,
# ru alone, ru beside us (ru active) and ru beside a US Dvorak layout, on a display of its own
# (Xvfb -displayfd, openbox). The keys are pressed by their places on the keyboard, as a
# player presses them, and what they did is read from the playfields on the screen: with the
# game paused (F8), a move or turn key moves or turns its own player's item and resumes only
# that player's fall, so the item shows where the key put it. A fast-drop key is held until
# the item lies on the floor.
# One mode a run (duo: both players' keys, single: the one-player keys) on the layouts named
# (us de fr ru us+ru us+ru-dvorak, all of them when none is named), so that the runs go side
# by side.
# Usage: layouts_e2e.sh pelmora e2e_xkeys e2e_field_cells duo|single [layout...]
#        Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1
xkeys=$2
cells=$3
mode=$4
shift 4
wanted=${*:-us de fr ru us+ru us+ru-dvorak}
case $mode in
duo | single) ;;
*)
    echo "no mode $mode" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import setxkbmap xset
[ -x "$xkeys" ] || { echo "no e2e_xkeys (libxtst-dev): skipped"; exit 77; }
start_display
# Each key is pressed and released at once: no repeats.
xset r off

mkdir "$work/play" && cd "$work/play" || fail "no work folder"
open_game

. "$(dirname "$0")/play_keys.sh"

# name | layout variant group | player 1's V N Q B, by their places on the keyboard
LAYOUTS="
us us - 0 AB04 AB06 AD01 AB05
de de - 0 AB04 AB06 AD01 AB05
fr fr - 0 AB04 AB06 AC01 AB05
ru ru - 0 AB04 AB06 AD01 AB05
us+ru us,ru - 1 AB04 AB06 AD01 AB05
us+ru-dvorak us,ru dvorak, 1 AB09 AC09 AB02 AB06
"
for name in $wanted; do
    echo "$LAYOUTS" | grep -q "^$name " || fail "no layout $name"
done

set_layout() {
    context="$1 layout, group $3"
    [ "$2" = - ] || context="$1 ($2) layout, group $3"
    if [ "$2" = - ]; then setxkbmap -layout "$1"; else setxkbmap -layout "$1" -variant "$2"; fi
    "$xkeys" group "$3"
    sleep 0.2
}

# The rows of the layouts asked for, in the table's order.
rows() {
    echo "$LAYOUTS" | while read -r name rest; do
        case " $wanted " in *" $name "*) echo "$rest" ;; esac
    done
}

if [ "$mode" = duo ]; then
    switch_players $TWO_PLAYERS
    block2=$(wait_window Pelmora 704) || fail "no two-player window"
    wait_focus "the two-player window" "$block2"
    client_of "$block2"
    rows | while read -r layout variant group v n q b; do
        set_layout "$layout" "$variant" "$group"
        expect_duo_keys "$v" "$n" "$q" "$b"
        if [ "$layout" = fr ]; then
            expect_key "the key of A, where us has Q" AD01 none 1
        fi
        echo "$context: both players' keys play"
    done || exit 1
else
    client_of "$block1"
    rows | while read -r layout variant group rest; do
        set_layout "$layout" "$variant" "$group"
        expect_single_keys
        echo "$context: the one-player keys play"
    done || exit 1
fi
echo "E2E passed"
