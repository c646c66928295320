#!/bin/sh
# Both players' keys and the one-player keys on the keyboard layouts players have: us, de, fr,
# ru alone, ru beside us (ru active) and ru beside a US Dvorak layout, on a display of its own
# (Xvfb -displayfd, openbox). The keys are pressed by their places on the keyboard, as a
# player presses them, and what they did is read from the playfields on the screen: with the
# game paused (F8), a move or turn key moves or turns its own player's item and resumes only
# that player's fall, so the item shows where the key put it. A fast-drop key is held until
# the item lies on the floor.
# Usage: layouts_e2e.sh pelmora e2e_xkeys e2e_field_cells
#        Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1
xkeys=$2
cells=$3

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
SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" 2>"$work/game.err" &
pids="$! $pids"

block1=$(wait_window Pelmora 356) || fail "no one-player window"
expect_focus "the one-player window" "$block1"

# The options dialog switches the mode: the radio button of the player count, then 确定.
switch_players() {
    xdotool key F7
    options=$(wait_window 游戏设定) || fail "no options dialog"
    expect_focus "the options dialog" "$options"
    xdotool mousemove --window "$options" 60 "$1" click 1
    sleep 0.2
    xdotool mousemove --window "$options" 175 255 click 1
}

# The client area's place on the screen, below the menu bar.
client_of() {
    info=$(xwininfo -id "$1")
    client_x=$(client_field "Absolute upper-left X")
    client_y=$(($(client_field "Absolute upper-left Y") + $(client_field Height) - 453))
}

# Reads the fields (their places in the client area) into field1 and field2.
read_fields() {
    import -window root "$work/shot.png" || fail "no screenshot"
    "$cells" "$work/shot.png" "$client_x" "$client_y" "$@" >"$work/fields" || fail "no fields read"
    field1=$(sed -n 1p "$work/fields")
    field2=$(sed -n 2p "$work/fields")
}

# A new game, paused once every field shows a whole item that a turn changes (not the
# square); the item may still be coming in at the top at first.
new_round() {
    for _ in $(seq 30); do
        "$xkeys" tap FK05 sleep 1 tap FK08
        sleep 0.3
        read_fields $places
        good=yes
        for field in "$field1" "${field2:-4 0 0 0 x}"; do
            set -- $field
            [ "$1" = 4 ] && [ "$5" != "0,0;1,0;0,1;1,1" ] || good=no
        done
        [ $good = yes ] && return 0
    done
    fail "no round with a whole item that turns"
}

# Field lines are "count left top bottom shape".
left_of() { echo "$1" | cut -d' ' -f2; }
shape_of() { echo "$1" | cut -d' ' -f5; }
bottom_of() { echo "$1" | cut -d' ' -f4; }

# expect_key what key kind mine other: presses the key (then F8 again) and checks that the
# item of field number `mine` moved by kind (-1, 1 or turn) and the other field did not change.
expect_key() {
    what=$1
    key=$2
    kind=$3
    mine=$4
    before_mine=$(eval echo "\"\$field$mine\"")
    before_other=$(eval echo "\"\$field$((3 - mine))\"")
    "$xkeys" tap "$key" tap FK08
    sleep 0.3
    read_fields $places
    after_mine=$(eval echo "\"\$field$mine\"")
    after_other=$(eval echo "\"\$field$((3 - mine))\"")
    case $kind in
    turn)
        [ "$(shape_of "$after_mine")" != "$(shape_of "$before_mine")" ] ||
            fail "$layout: $what ($key) did not turn the item: $before_mine -> $after_mine"
        ;;
    none)
        [ "$after_mine" = "$before_mine" ] ||
            fail "$layout: $what ($key) changed the field: $before_mine -> $after_mine"
        ;;
    *)
        [ "$(shape_of "$after_mine")" = "$(shape_of "$before_mine")" ] &&
            [ $(($(left_of "$after_mine") - $(left_of "$before_mine"))) = "$kind" ] ||
            fail "$layout: $what ($key) did not move the item by $kind: $before_mine -> $after_mine"
        ;;
    esac
    [ "$after_other" = "$before_other" ] ||
        fail "$layout: $what ($key) changed the other field: $before_other -> $after_other"
}

# expect_drop what drop move mine: holds the fast-drop key, resumes with a move key and
# waits for the item to reach the floor (row 20); a normal fall could not get there in time.
expect_drop() {
    "$xkeys" down "$2" tap "$3"
    landed=
    for _ in $(seq 20); do
        sleep 0.2
        read_fields $places
        if [ "$(bottom_of "$(eval echo "\"\$field$4\"")")" = 20 ]; then
            landed=yes
            break
        fi
    done
    "$xkeys" up "$2" tap FK08
    [ -n "$landed" ] || fail "$layout: $1 ($2) held for 4 s did not drop the item to the floor"
}

# layout variant group | player 1's V N Q B, by their places on the keyboard
LAYOUTS="
us - 0 AB04 AB06 AD01 AB05
de - 0 AB04 AB06 AD01 AB05
fr - 0 AB04 AB06 AC01 AB05
ru - 0 AB04 AB06 AD01 AB05
us,ru - 1 AB04 AB06 AD01 AB05
us,ru dvorak, 1 AB09 AC09 AB02 AB06
"

set_layout() {
    layout="$1 layout, group $3"
    [ "$2" = - ] || layout="$1 ($2) layout, group $3"
    if [ "$2" = - ]; then setxkbmap -layout "$1"; else setxkbmap -layout "$1" -variant "$2"; fi
    "$xkeys" group "$3"
    sleep 0.2
}

switch_players 85
block2=$(wait_window Pelmora 704) || fail "no two-player window"
expect_focus "the two-player window" "$block2"
client_of "$block2"
places="20,20 370,20"
echo "$LAYOUTS" | while read -r name variant group v n q b; do
    [ -n "$name" ] || continue
    set_layout "$name" "$variant" "$group"
    new_round
    expect_key "player 1's left" "$v" -1 1
    expect_key "player 1's right" "$n" 1 1
    expect_key "player 1's turn" "$q" turn 1
    if [ "$name" = fr ]; then
        expect_key "the key of A, where us has Q" AD01 none 1
    fi
    expect_key "player 2's left" LEFT -1 2
    expect_key "player 2's right" RGHT 1 2
    expect_key "player 2's turn" RTRN turn 2
    expect_drop "player 1's fast drop" "$b" "$v" 1
    expect_drop "player 2's fast drop" DOWN LEFT 2
    echo "$layout: both players' keys play"
done || exit 1

setxkbmap -layout us
switch_players 55
block1=$(wait_window Pelmora 356) || fail "no one-player window after the switch"
expect_focus "the one-player window" "$block1"
client_of "$block1"
places="20,20"
echo "$LAYOUTS" | while read -r name variant group rest; do
    [ -n "$name" ] || continue
    set_layout "$name" "$variant" "$group"
    new_round
    expect_key "left" LEFT -1 1
    expect_key "right" RGHT 1 1
    expect_key "turn" SPCE turn 1
    expect_drop "fast drop" DOWN LEFT 1
    echo "$layout: the one-player keys play"
done || exit 1
echo "E2E passed"
