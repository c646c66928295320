#!/bin/sh
# Takes the README's screenshots of every window, frame included, under openbox on a
# private Xvfb display; the one-player picture is also the one the AppStream metadata names.
# Usage: sh tools/screenshots.sh [build-folder [output-folder]]   (default build, docs/screenshots)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$root/tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import python3
start_display

# The game in a folder of its own, with its data files and a ranking worth showing.
cd "$work" || fail "no work folder"
for file in $(cat "$build/data-files.txt"); do
    cp "$build/$file" . || fail "no $file in $build"
done
python3 - <<'PYTHON'
import struct
rows = [("小明", 46, 28400, 46372.0), ("阿花", 31, 17900, 46370.0), ("老王", 22, 9600, 46366.0),
        ("匿名", 12, 4100, 46360.0), ("石头", 5, 1300, 46351.0)]
with open("record.sav", "wb") as f:
    for name, lines, score, date in rows:
        f.write(name.encode("gbk").ljust(10, b" ") + struct.pack("<iid", lines, score, date)
                + bytes(24))
PYTHON
SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$build/pelmora" &
pids="$! $pids"

# The window with its frame, cut from the whole screen.
shoot() {
    outer_box "$2" || fail "$1 has no frame"
    sleep 0.3
    import -window root -crop "${outer_w}x$outer_h+$outer_x+$outer_y" +repage "$out/$1.png" ||
        fail "no picture of $1"
    echo "$out/$1.png: ${outer_w}x$outer_h"
}

# Drops items fast, each first shifted the given number of columns (negative: left).
drop_items() {
    for shift in "$@"; do
        key=Right
        [ "$shift" -lt 0 ] && key=Left && shift=$((-shift))
        xdotool key space
        for _ in $(seq "$shift"); do xdotool key "$key"; done
        xdotool keydown Down
        sleep 0.4
        xdotool keyup Down
        sleep 0.1
    done
}

# Plays a few moves: the keys given, with the item falling in between.
play() {
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.15
    done
}

block1=$(wait_window Pelmora 356) || fail "no one-player window"
expect_focus "the one-player window" "$block1"
xdotool key F5
sleep 0.4
drop_items -4 -2 0 2 4 -3 1 3 -1
sleep 0.9
xdotool key F8
shoot one-player "$block1"

xdotool key F1
help=$(wait_window 帮助) || fail "no help window"
shoot help "$help"
xdotool key alt+F4

xdotool key alt+g Up Up Return
ranking=$(wait_window 游戏排行榜) || fail "no ranking window"
shoot ranking "$ranking"
xdotool key alt+F4

xdotool key alt+h Up Return
about=$(wait_window 作者简介) || fail "no About window"
shoot about "$about"
xdotool key alt+F4

xdotool key F7
options=$(wait_window 游戏设定) || fail "no options dialog"
expect_focus "the options dialog" "$options"
xdotool mousemove --window "$options" 60 85 click 1
sleep 0.2
shoot options "$options"
xdotool mousemove --window "$options" 175 255 click 1

block2=$(wait_window Pelmora 704) || fail "no two-player window"
expect_focus "the two-player window" "$block2"
xdotool key F5
sleep 0.4
play v v q Left Left Return b
sleep 1.5
play n n n q Right Right Right
sleep 1
xdotool key F8
shoot two-player "$block2"
