#!/bin/sh
# The real game under a real dark desktop theme (Qt's GTK platform theme with Adwaita's dark
# variant, on its own Xvfb display with openbox): the game window's captions in play and the
# help window have the same pixels as on a plain desktop, while the theme does reach what it
# may colour (the menus).
# Usage: theme_e2e.sh pelmora data-folder    Exits 77 (skipped) when a tool or the theme is
# missing.
set -u
game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import compare convert
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -f "$plugins/platformthemes/libqgtk3.so" ] || { echo "no GTK platform theme: skipped"; exit 77; }
start_display
cp "$data/help.txt" "$work/"
cd "$work" || fail "no work folder"

# Pixels darker than a quarter of white.
dark_pixels() {
    convert "$1" -colorspace gray -threshold 25% -format '%[fx:int(w*h*(1-mean))]' info:
}

# A picture of a window (or, with a geometry, of that part of the screen) once it has
# settled: two pictures in a row alike, and unlike $4 when that is given. Ten seconds at
# most, for a busy machine.
settled_shot() {
    for _ in $(seq 30); do
        if [ -n "${3:-}" ]; then
            import -window root -crop "$3" +repage "$2.new.png"
        else
            import -window "$1" "$2.new.png"
        fi
        if [ -f "$2" ] && [ "$(pixels_differing "$2" "$2.new.png")" = 0 ] &&
            { [ -z "${4:-}" ] || [ "$(pixels_differing "$4" "$2")" != 0 ]; }; then
            rm -f "$2.new.png"
            return 0
        fi
        mv "$2.new.png" "$2"
        sleep 0.3
    done
    fail "no settled picture for $2"
}

# Plays a moment under the theme given (none for a plain desktop), paused at once, and keeps
# the captions beside the field (下一个 above the preview, and the bottom 278 rows of the
# right 116 columns; counted from the bottom, as the menu bar above may grow with the theme's
# font), the help window and the game window with its menu open.
pictures() {
    name=$1
    shift
    env "$@" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
    pid=$!
    pids="$pid $pids"
    block1=$(wait_window Pelmora 356) || fail "$name: no game window"
    expect_focus "$name: the game window" "$block1"
    settled_shot "$block1" "$work/$name-idle.png"
    xdotool key F5 F8
    settled_shot "$block1" "$work/$name-game.png" "" "$work/$name-idle.png"
    height=$(identify -format %h "$work/$name-game.png")
    convert "$work/$name-game.png" -crop "116x278+240+$((height - 278))" +repage \
        "$work/$name-captions.png"
    convert "$work/$name-game.png" -crop "101x21+240+$((height - 453 + 30))" +repage \
        "$work/$name-next.png"
    [ "$(dark_pixels "$work/$name-captions.png")" -gt 100 ] || fail "$name: no captions shown"

    info=$(xwininfo -id "$block1")
    box="356x$height+$(client_field "Absolute upper-left X")+$(client_field "Absolute upper-left Y")"
    settled_shot "$block1" "$work/$name-closed.png" "$box"
    xdotool key alt+g
    settled_shot "$block1" "$work/$name-menu.png" "$box" "$work/$name-closed.png"
    xdotool key Escape Escape

    xdotool key F1
    help=$(wait_window 帮助) || fail "$name: no help window"
    settled_shot "$help" "$work/$name-help.png"
    kill "$pid"
    wait "$pid" 2>/dev/null
}

pictures plain
pictures dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark

# The theme is in force: the open menu over the game window is dark. Dark pixels are the
# window's lines and text, and the dark menu's whole box.
plain_dark=$(dark_pixels "$work/plain-menu.png")
dark_dark=$(dark_pixels "$work/dark-menu.png")
echo "dark pixels with the menu open: plain $plain_dark, dark theme $dark_dark"
[ "$dark_dark" -gt $((plain_dark + 5000)) ] || fail "the dark theme did not reach the menus"

for part in next captions; do
    changed=$(pixels_differing "$work/plain-$part.png" "$work/dark-$part.png")
    echo "$part: $changed pixels differ"
    [ "$changed" -eq 0 ] || fail "$part: $changed pixels changed under the dark theme"
done
# Only the help text's caret may have blinked between the two pictures.
changed=$(pixels_differing "$work/plain-help.png" "$work/dark-help.png")
echo "help window: $changed pixels differ"
[ "$changed" -le 40 ] || fail "the help window changed under the dark theme"
echo "E2E passed"
