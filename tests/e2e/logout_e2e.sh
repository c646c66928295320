#!/bin/sh
# A session that ends while the name prompt is open, on a display of its own (Xvfb
# -displayfd, openbox): a logout's SIGTERM, a closed terminal's SIGHUP and a display that is
# gone. Each time the result is stored under the name typed so far, or under the default
# name 匿名 when the field was emptied, and the game then ends as the signal ends it.
# Usage: logout_e2e.sh pelmora    Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo xset import compare python3 od
start_display
xset r off

# Five places of negative scores, which a game of no points enters, so that it asks for a name.
write_table() {
    python3 - <<'PY'
import struct
with open("record.sav", "wb") as f:
    for i in range(5):
        f.write(b"Low%d" % i + b" " * 6 + struct.pack("<iid", 7, -1000 * (i + 1), 45000.0) + bytes(24))
PY
}

# Plays a game to its name prompt in a fresh folder, types into the prompt (xdotool keys) and
# waits until the prompt shows what was typed. Usage: end_at_the_prompt CASE KEYS...
end_at_the_prompt() {
    how=$1
    shift
    folder="$work/$how"
    mkdir "$folder" && cd "$folder" || fail "no folder $how"
    write_table
    open_game "$how"
    xdotool key F5 keydown Down
    prompt=
    for _ in $(seq 600); do prompt=$(window 恭喜恭喜) && break; sleep 0.1; done
    xdotool keyup Down
    [ -n "$prompt" ] || fail "$how: no name prompt within a minute"
    wait_focus "$how: the name prompt" "$prompt"
    import -window "$prompt" "$work/before.png" || fail "$how: no picture of the prompt"
    xdotool key --delay 50 "$@"
    # The field shows the new text once the game has taken the keys: more pixels change than
    # the blinking cursor's.
    for _ in $(seq 100); do
        import -window "$prompt" "$work/after.png" &&
            [ "$(pixels_differing "$work/before.png" "$work/after.png")" -gt 60 ] && return 0
        sleep 0.1
    done
    fail "$how: the prompt does not show what was typed"
}

# Waits up to twenty seconds for the game to end, and checks how it ended (the status of the
# shell's wait) and the name in place 1. Usage: expect_end STATUS HEX NAME
expect_end() {
    for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game_pid" 2>/dev/null && fail "$how: the game did not end"
    wait "$game_pid"
    status=$?
    [ "$status" -eq "$1" ] || fail "$how: the game ended with status $status, not $1"
    name=$(od -A n -t x1 -N 10 record.sav | tr -d ' \n')
    [ "$name" = "$2" ] ||
        fail "$how: the name stored is $name, not $3: $(od -A d -c record.sav | head -3)"
    echo "$how at the name prompt: the result is stored as $3, the game ended with status $status"
}

end_at_the_prompt sigterm ctrl+a B y e
kill -TERM "$game_pid"
expect_end 143 42796520202020202020 Bye

end_at_the_prompt sighup ctrl+a BackSpace
kill -HUP "$game_pid"
expect_end 129 c4e4c3fb202020202020 匿名

# Last, since it takes the display with it.
end_at_the_prompt lost-display ctrl+a G o n e
kill "$xvfb_pid"
expect_end 1 476f6e65202020202020 Gone
