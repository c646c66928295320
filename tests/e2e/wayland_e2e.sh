#!/bin/sh
# The real game in a real Wayland session: sway, headless, with XWayland, as a player's sway
# would run it. Started as a player starts it, the game takes XWayland; started with
# -platform wayland it runs natively. Either way its window is centred and has the focus
# without a click, F5 starts a game, the held fast drop ends it, a name typed in the prompt
# reaches record.sav, and the ranking window comes up centred with the focus.
# Usage: wayland_e2e.sh pelmora build-folder    Exits 77 (skipped) when a tool is missing.
set -u
game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(cd "$2" && pwd)

work=$(mktemp -d)
chmod 755 "$work"
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
. "$(dirname "$0")/../../tools/wayland_session.sh"
need_tools sway swaymsg Xwayland wtype grim xprop python3 compare
[ "$(id -u)" -ne 0 ] || need_tools setpriv
[ -x "$game" ] || fail "no game at $game"
start_sway
game=$(player_copy "$game")
# The build puts the data files beside the program and lists them in data-files.txt.
data_files=$(cat "$build/data-files.txt") || fail "no data-files.txt in $build"

# Centred on the 1024 x 768 output, within 2 px, and focused. sway centres a window with its
# border and puts its title bar above; the title bar must be on the screen too. A window that
# has just appeared may still be settling (a native one takes its title bar a moment later),
# so the last of up to ten seconds' looks counts.
expect_placed() {
    line=$(wait_sway_window "$2") || fail "$1: no window titled $2 (windows: $(sway_windows))"
    deadline=$(($(date +%s) + 10))
    while :; do
        read_window "$line"
        want_x=$(((1024 - win_w) / 2))
        want_y=$(((768 - win_h) / 2))
        dx=$((win_x - want_x))
        dy=$((win_y - want_y))
        if [ "$win_shell" = "$3" ] && [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] &&
            [ "$win_title_bar" -gt 0 ] && [ "$((win_y - win_title_bar))" -ge 0 ] &&
            [ "$win_focused" = 1 ]; then
            break
        fi
        [ "$(date +%s)" -lt "$deadline" ] || break
        sleep 0.1
        line=$(wait_sway_window "$2") || fail "$1: the window titled $2 went away"
    done
    echo "$1: $win_shell, ${win_w}x$win_h at $win_x,$win_y (title bar $win_title_bar px)," \
        "centred $want_x,$want_y, focused $win_focused"
    [ "$win_shell" = "$3" ] || fail "$1 runs on $win_shell, not $3"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "$1 is not centred"
    [ "$win_title_bar" -gt 0 ] && [ "$((win_y - win_title_bar))" -ge 0 ] ||
        fail "$1 has no title bar on the screen"
    [ "$win_focused" = 1 ] || fail "$1 has no keyboard focus"
}

# Keys as a keyboard sends them. Each wtype is a new virtual keyboard, whose keymap XWayland
# needs a moment to take before the first key.
keys() { as_player wtype -s 300 "$@" || fail "wtype $*"; }

# The keys change what the game window (its box is $game_box) shows, within ten seconds on a
# busy machine.
expect_key_draws() {
    what=$1
    shift
    # shellcheck disable=SC2086
    shot $game_box "$work/ask/before.png"
    keys "$@"
    for _ in $(seq 20); do
        sleep 0.5
        # shellcheck disable=SC2086
        shot $game_box "$work/ask/after.png"
        changed=$(pixels_differing "$work/ask/before.png" "$work/ask/after.png")
        [ "$changed" -gt 100 ] 2>/dev/null && return 0
    done
    fail "$what changed $changed pixels"
}

# Plays one game in a fresh game folder: $1 names the run, $2 the shell expected, the rest
# goes to the game's command line.
play() {
    run=$1
    shell=$2
    shift 2
    folder=$work/game-$run
    player_folder "$folder"
    for file in $data_files; do cp "$build/$file" "$folder/"; done
    # Five places of -1 points, so that any result, even none, asks for a name.
    python3 -c 'import struct, sys
sys.stdout.buffer.write((b"old".ljust(10) + struct.pack("<iid", 0, -1, 45000.0) + bytes(24)) * 5)' \
        >"$folder/record.sav" && chown "$player_uid:$player_gid" "$folder/record.sav" ||
        fail "cannot write record.sav"
    (
        cd "$folder" || exit 1
        exec 2>"$work/ask/game-$run.log"
        as_player_exec env SDL_AUDIODRIVER=dummy XDG_SESSION_TYPE=wayland \
            XDG_CURRENT_DESKTOP=sway "$game" "$@"
    ) &
    pid=$!
    pids="$pid $pids"

    expect_placed "$run: the one-player window" Pelmora "$shell"
    game_box="$win_x $win_y $win_w $win_h"
    # F5 starts a game, which draws the field.
    expect_key_draws "$run: F5" -k F5

    # F1 stops the game and opens the help window; closed, it gives the focus back. Space
    # (the turn) then takes the game up again, and the item falls on.
    keys -k F1
    expect_placed "$run: the help window" 帮助 "$shell"
    as_player swaymsg '[title="^帮助$"] kill' >/dev/null
    for _ in $(seq 100); do
        sway_windows | cut -f 1 | grep -qx 帮助 || break
        sleep 0.05
    done
    expect_placed "$run: the one-player window after the help" Pelmora "$shell"
    # The keyboard that wtype makes stays a second after Space: once it is gone the game has
    # no keyboard focus and waits, and a turn refused at the top draws nothing before the fall.
    expect_key_draws "$run: Space after the help" -k space -s 1000

    # The fast drop held, a couple of seconds at a time, until the game is over: at the
    # game's own pace that would take minutes. The session's only keyboard is the one each
    # wtype makes and takes away again, so between two of them the game has no keyboard
    # focus and waits, as it waits whenever the player leaves: each spell resumes it with
    # Space first.
    over=
    for _ in $(seq 12); do
        keys -k space -P Down -s 2000 -p Down
        if sway_windows | cut -f 1 | grep -qx 恭喜恭喜; then
            over=1
            break
        fi
    done
    [ -n "$over" ] || fail "$run: the held fast drop did not end the game"
    expect_placed "$run: the name prompt" 恭喜恭喜 "$shell"
    keys -M ctrl a -m ctrl wayland -k Return
    expect_placed "$run: the ranking window" 游戏排行榜 "$shell"
    for _ in $(seq 100); do
        grep -q wayland "$folder/record.sav" && break
        sleep 0.05
    done
    grep -q wayland "$folder/record.sav" || fail "$run: the typed name is not in record.sav"
    kill "$pid"
    wait "$pid" 2>/dev/null
    # The game window is gone before the next run looks for one.
    for _ in $(seq 100); do
        sway_windows | cut -f 1 | grep -qx Pelmora || return 0
        sleep 0.05
    done
    fail "$run: the game window stayed after the game ended"
}

play xwayland xwayland
play native xdg_shell -platform wayland
echo "E2E passed"
