#!/bin/sh
# A game waits for its player, on a display of its own (Xvfb -displayfd, openbox): when
# another program takes the focus or the game window is minimised, a running game stops as
# the pause command (F8) stops it, and stays stopped once the player is back, until the
# player's own keys resume it. A window of the game itself taking the focus stops nothing.
# What the game does is read from the playfields on the screen. One mode a run:
#   one-player    ←, → and Space resume; the ranking window taking the focus stops nothing
#   two-players   each player's keys resume that player's fall only
# Usage: pause_e2e.sh pelmora e2e_field_cells part
#        Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1
cells=$2
part=$3
case $part in
one-player | two-players) ;;
*)
    echo "no part $part" >&2
    exit 2
    ;;
esac

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
. "$(dirname "$0")/play_keys.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import xmessage xset
start_display
# Each key is pressed and released at once: no repeats.
xset r off

mkdir "$work/play" && cd "$work/play" || fail "no work folder"
open_game

# The field of player $1 as read last.
field_of() { eval echo "\"\$field$1\""; }

# Player $2's item falls (or moves) within six seconds: the game runs.
expect_running() {
    read_fields $places
    before=$(field_of "$2")
    for _ in $(seq 20); do
        sleep 0.3
        read_fields $places
        [ "$(field_of "$2")" != "$before" ] && return 0
    done
    fail "$1: player $2's game does not run: $before"
}

# Another program takes the focus: a small window at the top left, beside the game window.
# The game stops a moment after the focus leaves (the window system waits that long for the
# focus to arrive in another window of the game), which expect_still allows for.
elsewhere() {
    xmessage -geometry +0+0 elsewhere 2>/dev/null &
    pids="$! $pids"
    other=$(wait_window xmessage) || fail "no window of another program"
    xdotool windowactivate "$other"
    wait_focus "the other program" "$other"
}

# Back in the game window $1: the game stays stopped until a key.
come_back() {
    xdotool windowactivate "$1"
    wait_focus "the game window, back" "$1"
    client_of "$1"
    expect_still "$2, back in the game window"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The game window $1 is minimised for five seconds and shown again; while it is away its
# fields cannot be seen, so what they show before and after is compared. The item may fall
# in the time from the read until the window is seen unmapped, which a busy machine makes
# seconds, and for two seconds more until the game has heard of it (the window system waits
# a moment for the focus to arrive elsewhere), a row each 0.3 s, and one more row; a game
# that goes on falls sixteen rows more in the five seconds, and lands. The game then stays
# stopped.
minimise() {
    read_at=$(now_ms)
    read_fields $places
    before1=$field1
    before2=$field2
    xdotool windowminimize "$1"
    for _ in $(seq 100); do
        xwininfo -id "$1" | grep -q IsUnMapped && break
        sleep 0.05
    done
    xwininfo -id "$1" | grep -q IsUnMapped || fail "the game window was not minimised"
    rows=$((($(now_ms) - read_at + 2000) / 300 + 1))
    sleep 5
    xdotool windowactivate "$1"
    wait_focus "the game window, shown again" "$1"
    # The window manager brings the window back to its place in a short animation, and the
    # window draws itself again once it is there.
    placed="$client_x $client_y"
    for _ in $(seq 50); do
        client_of "$1"
        if [ "$client_x $client_y" = "$placed" ]; then
            read_fields $places
            case $field1 in 4*) break ;; esac
        fi
        sleep 0.1
    done
    for n in 1 2; do
        before=$(eval echo "\"\$before$n\"")
        after=$(field_of $n)
        [ -z "$before" ] && continue
        [ "$(shape_of "$after")" = "$(shape_of "$before")" ] &&
            [ $(($(bottom_of "$after") - $(bottom_of "$before"))) -ge 0 ] &&
            [ $(($(bottom_of "$after") - $(bottom_of "$before"))) -le "$rows" ] ||
            fail "minimised: player $n's game went on (more than $rows rows): $before -> $after"
    done
    expect_still "minimised, shown again"
}

one_player() {
    places="20,20"
    client_of "$block1"

    xdotool key F5
    expect_running "a new game" 1
    elsewhere
    expect_still "another program has the focus"
    come_back "$block1" "another program had the focus"
    xdotool key Left
    expect_running "← after the return" 1

    xdotool key F5
    expect_running "a new game" 1
    minimise "$block1"
    xdotool key space
    expect_running "Space after the return" 1

    # The ranking window, moved clear of the field, takes the focus while the game runs.
    xdotool key F5
    xdotool key alt+g Up Up Return
    ranking=$(wait_window 游戏排行榜) || fail "no ranking window"
    wait_focus "the ranking window" "$ranking"
    sleep 0.5
    xdotool windowmove "$ranking" 600 0
    xdotool windowactivate "$block1"
    wait_focus "the one-player window" "$block1"
    xdotool key Right
    xdotool windowactivate "$ranking"
    wait_focus "the ranking window" "$ranking"
    expect_running "the ranking window has the focus" 1
    echo "one player: the game waited while another program had the focus and while minimised"
}

two_players() {
    places="20,20 370,20"
    switch_players $TWO_PLAYERS
    block2=$(wait_window Pelmora 704) || fail "no two-player window"
    wait_focus "the two-player window" "$block2"
    client_of "$block2"

    xdotool key F5
    expect_running "a new match" 1
    expect_running "a new match" 2
    elsewhere
    expect_still "another program has the focus"
    come_back "$block2" "another program had the focus"
    # Player 1's key resumes player 1 only.
    xdotool key v
    expect_running "V after the return" 1
    read_fields $places
    waiting=$field2
    sleep 2
    read_fields $places
    [ "$field2" = "$waiting" ] || fail "V resumed player 2 too: $waiting -> $field2"
    xdotool key Left
    expect_running "← after the return" 2

    xdotool key F5
    expect_running "a new match" 1
    minimise "$block2"
    xdotool key q Return
    expect_running "Q after the return" 1
    expect_running "Enter after the return" 2
    echo "two players: the match waited while another program had the focus and while minimised"
}

case $part in
one-player) one_player ;;
two-players) two_players ;;
esac
echo "E2E passed"
