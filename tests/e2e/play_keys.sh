# Sourced by the end-to-end tests of the game keys, after tools/x_session.sh: what a key did
# to the items, read from the playfields on the screen. With the game paused (F8), a move or
# turn key moves or turns its own player's item and resumes only that player's fall, so the
# item shows where the key put it; a fast-drop key is held until the item lies on the floor.
# Needs $xkeys (e2e_xkeys), $cells (e2e_field_cells), $work, and $context for the messages.

# The options dialog switches the mode: the radio button of the player count (its height in
# the dialog), then 确定. With "fast", one player also gets speed 9 and start level 12, the
# last entries of their lists, so that a game ends by itself within seconds.
ONE_PLAYER=55
TWO_PLAYERS=85
switch_players() {
    xdotool key F7
    options=$(wait_window 游戏设定) || fail "no options dialog"
    wait_focus "the options dialog" "$options"
    xdotool mousemove --window "$options" 60 "$1" click 1
    sleep 0.2
    if [ "${2:-}" = fast ]; then
        for combo in 141 171; do
            xdotool mousemove --window "$options" 130 $combo click 1
            sleep 0.5
            xdotool key End Return
            sleep 0.3
        done
    fi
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
        settle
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

# Reads the fields until two reads a moment apart agree: the game is paused and drawn, also
# on a machine slow to get there.
settle() {
    read_fields $places
    for _ in $(seq 30); do
        settled1=$field1
        settled2=$field2
        sleep 0.3
        read_fields $places
        [ "$field1" = "$settled1" ] && [ "$field2" = "$settled2" ] && return 0
    done
    fail "$context: the fields never stood still"
}

# Nothing changes on the fields for three seconds, in which a running game's item falls ten
# rows, and every field shows an item: the game stands paused. A game stops a moment after
# what pauses it, and later on a busy machine: the three seconds count from the first two
# reads half a second apart that agree, within five seconds. A running game changes its
# fields every 0.3 s, and takes far longer to end by itself. Usage: expect_still CONTEXT
expect_still() {
    read_fields $places
    for _ in $(seq 10); do
        still1=$field1
        still2=$field2
        sleep 0.5
        read_fields $places
        [ "$field1" = "$still1" ] && [ "$field2" = "$still2" ] && break
    done
    sleep 3
    read_fields $places
    [ "$field1" = "$still1" ] && [ "$field2" = "$still2" ] ||
        fail "$1: the game went on: $still1 | $still2 -> $field1 | $field2"
    for field in "$field1" "${field2:-4}"; do
        case $field in 4*) ;; *) fail "$1: no item on a field: $field" ;; esac
    done
}

# Whether field line $2 is field line $1 after a key of kind $3: moved by -1 or 1 column
# (whether or not it fell a row meanwhile), turned, or nothing (none).
moved_as() {
    case $3 in
    turn) [ "$(shape_of "$2")" != "$(shape_of "$1")" ] ;;
    none) [ "$2" = "$1" ] ;;
    *) [ "$(shape_of "$2")" = "$(shape_of "$1")" ] &&
        [ $(($(left_of "$2") - $(left_of "$1"))) = "$3" ] ;;
    esac
}

# expect_key what key kind mine: presses the key (then F8 again) and checks that the item of
# field number `mine` moved by kind (-1, 1, turn or none) and the other field did not change.
expect_key() {
    what=$1
    key=$2
    kind=$3
    mine=$4
    settle
    before_mine=$(eval echo "\"\$field$mine\"")
    before_other=$(eval echo "\"\$field$((3 - mine))\"")
    "$xkeys" tap "$key" tap FK08
    # A key that does something shows within seconds; one that must not is given a second.
    tries=20
    [ "$kind" = none ] && tries=1 && sleep 0.7
    for _ in $(seq $tries); do
        sleep 0.3
        read_fields $places
        after_mine=$(eval echo "\"\$field$mine\"")
        moved_as "$before_mine" "$after_mine" "$kind" && break
    done
    moved_as "$before_mine" "$after_mine" "$kind" ||
        fail "$context: $what ($key) did not do '$kind': $before_mine -> $after_mine"
    after_other=$(eval echo "\"\$field$((3 - mine))\"")
    [ "$after_other" = "$before_other" ] ||
        fail "$context: $what ($key) changed the other field: $before_other -> $after_other"
}

# expect_drop what drop move mine: holds the fast-drop key, resumes the fall with the move
# key and pauses again (F8) 0.3 s later, until the item lies on the floor (row 20). A held
# fast-drop key drops the items after it too and fills the field within a second or two, so
# the fall runs in such short spells rather than until the test sees the floor, which a busy
# machine sees late. The fast drop crosses the field in 0.2 s; ten spells give a normal fall
# (a row each 0.3 s) ten rows at most, fewer than an item has to fall.
expect_drop() {
    landed=
    for _ in $(seq 10); do
        "$xkeys" down "$2" tap "$3" sleep 0.3 tap FK08 up "$2"
        settle
        if [ "$(bottom_of "$(eval echo "\"\$field$4\"")")" = 20 ]; then
            landed=yes
            break
        fi
    done
    [ -n "$landed" ] || fail "$context: $1 ($2) held for ten spells of 0.3 s did not drop the item to the floor"
}

# Every key of the two players, in the two-player window: player 1's keys for V, N, Q and B
# by their places on the keyboard, player 2's arrows and Enter. A new round first.
expect_duo_keys() {
    places="20,20 370,20"
    new_round
    expect_key "player 1's left" "$1" -1 1
    expect_key "player 1's right" "$2" 1 1
    expect_key "player 1's turn" "$3" turn 1
    expect_key "player 2's left" LEFT -1 2
    expect_key "player 2's right" RGHT 1 2
    expect_key "player 2's turn" RTRN turn 2
    expect_drop "player 1's fast drop" "$4" "$1" 1
    expect_drop "player 2's fast drop" DOWN LEFT 2
}

# The one-player keys, in the one-player window. A new round first.
expect_single_keys() {
    places="20,20"
    new_round
    expect_key "left" LEFT -1 1
    expect_key "right" RGHT 1 1
    expect_key "turn" SPCE turn 1
    expect_drop "fast drop" DOWN LEFT 1
}
