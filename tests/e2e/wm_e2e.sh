#!/bin/sh
# The real game under a real window manager (openbox on its own Xvfb display): every window
# takes the keyboard focus without a click and is centred by its outer size, frame included.
# Usage: wm_e2e.sh pelmora      Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import compare
start_display

cd "$work" || fail "no work folder"
SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
pids="$! $pids"

# Centred on the 1024 x 768 screen by the outer box, within 2 px. A window manager that is
# slow to tell the frame before the window is mapped (a loaded machine) has the game move the
# window once the frame is known, so the place is looked at for up to five seconds.
expect_centred() {
    framed=
    for try in $(seq 100); do
        if outer_box "$2"; then
            framed=yes
            want_x=$(((1024 - outer_w) / 2))
            want_y=$(((768 - outer_h) / 2))
            dx=$((outer_x - want_x))
            dy=$((outer_y - want_y))
            [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] && break
        fi
        sleep 0.05
    done
    [ -n "$framed" ] || fail "$1 has no frame"
    echo "$1: frame ${outer_w}x${outer_h} at $outer_x,$outer_y, centred $want_x,$want_y (try $try)"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "$1 is not centred by its frame"
}

# A key changes what the window shows: F5 starts a game, which draws the field.
expect_key_draws() {
    import -window "$2" "$work/before.png"
    xdotool key "$3"
    sleep 0.5
    import -window "$2" "$work/after.png"
    changed=$(pixels_differing "$work/before.png" "$work/after.png")
    [ "$changed" -gt 100 ] 2>/dev/null || fail "$3 in $1 changed $changed pixels"
}

# A window opened from the keyboard takes the focus and sits in the middle; closed with
# the window manager's Alt+F4, it gives the focus back to the game window.
expect_dialog() {
    game_window=$1
    title=$2
    shift 2
    xdotool key "$@"
    dialog=$(wait_window "$title") || fail "no window titled $title"
    expect_focus "$title" "$dialog"
    expect_centred "$title" "$dialog"
    xdotool key alt+F4
    expect_focus "the game window after $title" "$game_window"
}

block1=$(wait_window Pelmora 356) || fail "no one-player window"
expect_focus "the one-player window" "$block1"
expect_centred "the one-player window" "$block1"
expect_key_draws "the one-player window" "$block1" F5

expect_dialog "$block1" 帮助 F1
expect_dialog "$block1" 游戏排行榜 alt+g Up Up Return
expect_dialog "$block1" 作者简介 alt+h Up Return

xdotool key F7
options=$(wait_window 游戏设定) || fail "no options dialog"
expect_focus "the options dialog" "$options"
expect_centred "the options dialog" "$options"
# Two players (双人对打), then 确定.
xdotool mousemove --window "$options" 60 85 click 1
sleep 0.2
xdotool mousemove --window "$options" 175 255 click 1

block2=$(wait_window Pelmora 704) || fail "no two-player window"
expect_focus "the two-player window" "$block2"
expect_centred "the two-player window" "$block2"
expect_key_draws "the two-player window" "$block2" F5

# Player 1 holds the fast drop until the field is full and the game-over box appears.
xdotool keydown b
box=
for _ in $(seq 200); do
    current=$(active)
    if [ -n "$current" ] && [ "$current" != 0x0 ] && [ "$current" != "$(printf '0x%x' "$block2")" ]; then
        box=$current
        break
    fi
    sleep 0.05
done
xdotool keyup b
[ -n "$box" ] || fail "no game-over box took the focus"
expect_focus "the game-over box" "$((box))"
xdotool key Return
expect_focus "the two-player window after the game-over box" "$block2"
expect_key_draws "the two-player window after the game-over box" "$block2" F5
echo "E2E passed"
