#!/bin/sh
# Keys held through a game over, with the X server's auto-repeat on as on every desktop, on
# a display of its own (Xvfb -displayfd, openbox). The table, the name, the ranking window and
# the game-over box must be as if no key had been held. Each part runs on its own, so that
# the parts run side by side:
#   down-then-space        ↓ held through a one-player game over, then Space
#   space-into-the-name    Space held through a game over that asks for a name
#   one-player-keys        every game key held through a one-player game over
#   two-player-keys        every game key of either mode (Enter first) held through a
#                          two-player game over
#   random-taps-and-clear  random taps of the game keys in the ranking window, which must
#                          never change record.sav, and 是 in the clear's question, which must
# Usage: held_keys_e2e.sh pelmora part    Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1
part=$2

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
. "$(dirname "$0")/play_keys.sh"
need_tools Xvfb openbox xdotool xprop xwininfo xset python3 cmp od
case $part in
down-then-space | space-into-the-name | one-player-keys | two-player-keys | random-taps-and-clear) ;;
*)
    echo "no part $part" >&2
    exit 2
    ;;
esac
start_display
xset r on
xset r rate 250 30

RANKING=游戏排行榜
PROMPT=恭喜恭喜
MESSAGE=pelmora # message boxes and the question carry the program's name

# A table of five places; "high" ones that no test game beats, "low" ones (negative scores)
# that every game enters, so that it asks for a name.
write_table() {
    python3 - "$1" <<'PY'
import struct, sys
high = sys.argv[1] == "high"
rows = [(b"Top%d" % i if high else b"Low%d" % i, 9000 - 1000 * i if high else -1000 * (i + 1))
        for i in range(5)]
with open("record.sav", "wb") as f:
    for name, score in rows:
        f.write(name.ljust(10, b" ") + struct.pack("<iid", 7, score, 45000.0) + bytes(24))
PY
}

# A fresh game in a fresh folder holding the given table; sets game_pid and block1.
start_game() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    folder="$work/$1"
    mkdir "$folder" && cd "$folder" || fail "no folder $1"
    write_table "$2"
    cp record.sav before.sav
    open_game "$1"
}

# A shown message box or question: titled with the program's name, which xdotool, matching
# without regard to case, would also find in the game windows' title.
message_box() {
    for id in $(xdotool search --onlyvisible --name "^$MESSAGE\$" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id")" = "$MESSAGE" ] && echo "$id" && return 0
    done
    return 1
}

# Waits up to a minute for a window (by title, or a message box when the title is the
# program's name): a game over on a busy machine takes its time.
wait_long() {
    for _ in $(seq 600); do
        if [ "$1" = "$MESSAGE" ]; then message_box && return 0; else window "$@" && return 0; fi
        sleep 0.1
    done
    return 1
}

# The windows the program shows, one title a line.
shown() {
    for id in $(xdotool search --onlyvisible --pid "$game_pid" --name . 2>/dev/null); do
        xdotool getwindowname "$id"
    done | LC_ALL=C sort
}

expect_table_unchanged() {
    cmp -s record.sav before.sav || fail "$1: record.sav changed: $(od -A d -c record.sav | head -3)"
}

# ↓ held through a one-player game over that asks no name: the ranking window opens while
# ↓ repeats; its focus must stay on 确定, so that the Space after it closes the window.
down_then_space() {
    start_game "down-then-space" high
    xdotool key F5 keydown Down
    ranking=$(wait_long "$RANKING") || fail "↓ held: no game over within a minute"
    sleep 3
    xdotool keyup Down
    sleep 0.5
    [ "$(shown)" = "$(printf 'Pelmora\n%s' "$RANKING")" ] ||
        fail "↓ held: the held key answered something: $(shown | tr '\n' ' ')"
    wait_focus "↓ held: the ranking window" "$ranking"
    xdotool key space
    for _ in $(seq 150); do window "$RANKING" >/dev/null || break; sleep 0.1; done
    [ "$(shown)" = Pelmora ] || fail "↓ held, then Space: not 确定 but $(shown | tr '\n' ' ')"
    expect_table_unchanged "↓ held, then Space"
    echo "↓ held through a game over, then Space: the table stays, Space closed the ranking window"
}

# Space held through a game over that asks for a name. The turn key begins the fall anew at
# every repeat, so the game needs a fall faster than the repeats to end while it is held:
# speed 9 (30 ms), start level 12, and ten repeats a second.

space_into_the_name() {
    start_game "space-into-the-name" low
    xset r rate 250 10
    switch_players $ONE_PLAYER fast
    wait_focus "the one-player window after the options" "$block1"
    xdotool key F5 keydown space
    prompt=$(wait_long "$PROMPT") || fail "Space held: no name prompt within a minute"
    sleep 2
    xdotool keyup space
    sleep 0.5
    wait_focus "Space held: the name prompt" "$prompt"
    expect_table_unchanged "Space held, before the name is given"
    xdotool key Return
    wait_long "$RANKING" >/dev/null || fail "Space held: no ranking window after the name"
    # Place 1 holds the new result under the default name 匿名 (GBK c4 e4 c3 fb), as typed by
    # no one.
    expect_stored_name c4e4c3fb202020202020 匿名 "Space held"
    echo "Space held into the name prompt: the name stays 匿名"
}

# Every game key of either mode held through a one-player game over that asks no name, at
# ten repeats a second (the moves and the turn begin the fall anew at each repeat): the
# ranking window opens while the key repeats, and must be left as it opened, its focus on
# 确定, so that Space then closes it.
one_player_keys() {
    start_game "any-key-through-the-ranking" high
    xset r rate 250 10
    switch_players $ONE_PLAYER fast
    wait_focus "the one-player window after the options" "$block1"
    for key in Down space Left Right Return v n q b; do
        xdotool key F5 keydown "$key"
        ranking=$(wait_long "$RANKING") || fail "$key held: no game over within a minute"
        sleep 1.5
        xdotool keyup "$key"
        sleep 0.5
        [ "$(shown)" = "$(printf 'Pelmora\n%s' "$RANKING")" ] ||
            fail "$key held: the held key answered something: $(shown | tr '\n' ' ')"
        wait_focus "$key held: the ranking window" "$ranking"
        xdotool key space
        wait_focus "$key held, then Space: the one-player window" "$block1"
        [ "$(shown)" = Pelmora ] || fail "$key held, then Space: $(shown | tr '\n' ' ')"
        expect_table_unchanged "$key held"
    done
    echo "every game key held through a one-player game over: the ranking window stayed as it opened"
}

# Every game key held through a two-player game over, Enter first: player 1 holds the fast
# drop (B) until the field is full, and the key pressed after it repeats. The box that names
# the loser must stay open while the key repeats and after it is released, and close with a
# new press of Enter. The game is set up for one player first, as for the keys above, since
# the speed and start level chosen there stay for two players.
two_player_keys() {
    start_game "any-key-through-the-game-over-box" high
    xset r rate 250 10
    switch_players $ONE_PLAYER fast
    wait_focus "the one-player window after the options" "$block1"
    switch_players $TWO_PLAYERS
    block2=$(wait_window Pelmora 704) || fail "no two-player window"
    wait_focus "the two-player window" "$block2"
    for key in Return space Down Left Right v n q b; do
        xdotool key F5 keydown b keydown "$key"
        box=$(wait_long "$MESSAGE") || fail "$key held: no game-over box stayed open for a minute"
        sleep 1.5
        message_box >/dev/null || fail "$key held: its repeats closed the game-over box"
        xdotool keyup "$key" keyup b
        sleep 0.5
        message_box >/dev/null || fail "$key held: its release closed the game-over box"
        wait_focus "$key held: the game-over box" "$box"
        xdotool key Return
        wait_focus "$key held, then Enter: the two-player window" "$block2"
        message_box >/dev/null && fail "$key held, then Enter: the game-over box is still open"
    done
    echo "every game key held through a two-player game over: the box waited for a new press"
}

# Random taps of the game keys in the ranking window: arrows move its focus, Space and Enter
# press 确定 (then the window is opened again) or 清 除, whose question keys never answer 是.
# The ranking window is opened from the menu.
open_ranking() {
    xdotool key alt+g Up Up Return
    wait_window "$RANKING" >/dev/null || fail "random taps: the menu did not open the ranking window"
}

random_taps_and_clear() {
    start_game "random-taps" high
    seed=${PELMORA_SEED:-$(od -A n -t u2 -N 2 /dev/urandom | tr -d ' ')}
    echo "random taps with seed $seed (PELMORA_SEED=$seed replays them)"
    keys=$(awk -v seed="$seed" 'BEGIN {
        srand(seed); split("Down space Left Right Return v n q b", k, " ")
        for (i = 0; i < 300; i++) print k[int(rand() * 9) + 1] }')
    open_ranking
    questions=0
    for key in $keys; do
        window "$RANKING" >/dev/null || open_ranking
        xdotool key "$key"
        sleep 0.03
        message_box >/dev/null && questions=$((questions + 1))
    done
    sleep 0.5
    expect_table_unchanged "random taps"
    [ "$questions" -gt 0 ] || fail "random taps never reached the clear's question"
    echo "300 random taps in the ranking window, the question seen $questions times: the table stays"

    # 是 clears: Tab to 清 除, Space, then Tab to 是 and Space.
    message_box >/dev/null && xdotool key Escape
    sleep 0.3
    xdotool key F12
    start_game "yes-clears" high
    open_ranking
    xdotool key Tab space
    wait_long "$MESSAGE" >/dev/null || fail "清 除 asked nothing"
    xdotool key Tab space
    cleared=
    for _ in $(seq 100); do
        python3 - <<'PY' && cleared=yes && break
import sys
data = open("record.sav", "rb").read()
blank = "匿名".encode("gbk").ljust(10, b" ")
sys.exit(0 if len(data) == 250 and all(data[50 * i:50 * i + 18] == blank + bytes(8)
                                       for i in range(5)) else 1)
PY
        sleep 0.1
    done
    [ -n "$cleared" ] || fail "是 did not clear the table: $(od -A d -c record.sav | head -3)"
    echo "是 in the question cleared the table"
}

case $part in
down-then-space) down_then_space ;;
space-into-the-name) space_into_the_name ;;
one-player-keys) one_player_keys ;;
two-player-keys) two_player_keys ;;
random-taps-and-clear) random_taps_and_clear ;;
esac
echo "E2E passed"
