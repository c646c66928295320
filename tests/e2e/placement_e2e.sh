#!/bin/sh
# Where the game's windows open, under openbox with a tall title bar (37 px, and a 1 px
# border) on a 2048 x 1536 screen: the one-player window, the options dialog and the help
# window are each centred by their outer box, frame included, within 1 px, on the monitor
# that holds the pointer; and on a scaled screen the blocks' rings are even.
# Usage: placement_e2e.sh pelmora e2e_monitors e2e_ring_check MONITORS SCALE...
#   MONITORS is 1, or 2 for two side by side with the pointer on the second (the screen's
#   whole still listed beside them, as the primary one, as mutter leaves it). Each SCALE, one
#   game after the other on the same display, is a QT_SCALE_FACTOR, or xft192 for a desktop
#   that sets Xft.dpi: 192. Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1 monitors_tool=$2 ring_check=$3 monitors=$4
shift 4

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo xrdb xrandr import
[ -x "$monitors_tool" ] || { echo "no monitor tool: skipped"; exit 77; }

XVFB_SCREEN=2048x1536x24 start_xvfb
if [ "$monitors" = 2 ]; then
    "$monitors_tool" 1024x1536+0+0 1024x1536+1024+0 || fail "the screen was not split"
    # Qt lists the primary screen first, and it holds the pointer too.
    xrandr --output "$(xrandr | awk '/ connected/ { print $1; exit }')" --primary ||
        fail "the whole screen could not be made the primary one"
    monitor_x=1024 monitor_w=1024
    xdotool mousemove 1536 700
else
    monitor_x=0 monitor_w=2048
    xdotool mousemove 300 200
fi
monitor_h=1536

# The theme: a title bar of 37 px inside a border of 1 px.
mkdir -p "$XDG_DATA_HOME/themes/Tall/openbox-3"
printf 'border.width: 1\npadding.width: 2\npadding.height: 11\nwindow.handle.width: 0\n' \
    >"$XDG_DATA_HOME/themes/Tall/openbox-3/themerc"
cat >"$work/rc.xml" <<RC
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><theme><name>Tall</name></theme></openbox_config>
RC
PELMORA_WM="openbox --config-file $work/rc.xml"
start_window_manager

cd "$work" || fail "no work folder"

# Centred on the monitor by the outer box, within 1 px. A window manager that is slow to tell
# the frame before the window is mapped (a loaded machine) has the game move the window once
# the frame is known, so the place is looked at for up to five seconds.
expect_centred() {
    centred=
    for _ in $(seq 100); do
        outer_box "$2" || fail "$1 has no frame"
        [ "$top" -eq 38 ] || fail "the title bar theme gave a frame top of $top px, not 38"
        outer_centred_on "$monitor_x" 0 "$monitor_w" "$monitor_h" && centred=yes && break
        sleep 0.05
    done
    [ -n "$centred" ] ||
        fail "$1 (frame ${outer_w}x${outer_h} at $outer_x,$outer_y) is not centred: $verdict"
    echo "$1: frame ${outer_w}x${outer_h} at $outer_x,$outer_y, $verdict"
}

# One game at one scale: its windows centred, its blocks even; then it ends.
try_scale() {
    scale=$1
    case $scale in
    xft192)
        echo 'Xft.dpi: 192' | xrdb -merge
        ratio=2
        ;;
    *)
        ratio=$scale
        ;;
    esac
    if [ "$scale" = xft192 ]; then
        SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
    else
        QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" &
    fi
    game_pid=$!
    pids="$game_pid $pids"

    width=$(awk -v r="$ratio" 'BEGIN { printf "%d", 356 * r + 0.5 }')
    block1=$(wait_window Pelmora "$width") || fail "no one-player window $width px wide"
    wait_focus "the one-player window" "$block1"
    expect_centred "the one-player window" "$block1"

    # A game, paused at once: every block on the field and in the preview has even rings.
    xdotool key F5
    sleep 0.5
    xdotool key F8
    sleep 0.3
    import -window root "$work/shot.png"
    info=$(xwininfo -id "$block1")
    rings=$("$ring_check" "$work/shot.png" "$(client_field "Absolute upper-left X")" \
        "$(client_field "Absolute upper-left Y")" "$(client_field Width)" "$(client_field Height)")
    status=$?
    echo "blocks at $scale: $rings"
    [ "$status" -eq 0 ] || fail "uneven blocks at $scale: $rings"
    want_ring=$(awk -v r="$ratio" 'BEGIN { printf "%d", r + 0.5 }')
    case $rings in
    *"rings $want_ring sizes"*) ;;
    *) fail "rings at $scale are not $want_ring px: $rings" ;;
    esac

    for dialog in "游戏设定 F7" "帮助 F1"; do
        title=${dialog% *}
        xdotool key "${dialog#* }"
        id=$(wait_window "$title") || fail "no window titled $title"
        wait_focus "$title" "$id"
        expect_centred "$title" "$id"
        xdotool key alt+F4
        wait_focus "the game window after $title" "$block1"
    done

    kill "$game_pid"
    wait "$game_pid" 2>/dev/null
    xrdb -remove
}

for scale in "$@"; do try_scale "$scale"; done
echo "E2E passed"
