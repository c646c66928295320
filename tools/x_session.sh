# Sourced by the end-to-end tests and the screenshot script: a private X display with a window
# manager, the helpers to find windows, their focus and their pixels, and the game opened there.
# Needs $work, a scratch folder the caller owns, and adds the processes it starts to $pids,
# which the caller's exit kills.

# Windows are found by their Chinese titles, which xdotool and the shell match as UTF-8 only
# in a UTF-8 locale; a user's shell may have none (LANG unset on a fresh system).
LC_ALL=C.UTF-8
export LC_ALL

fail() {
    echo "E2E failed: $*" >&2
    # What was on the screen, to tell a slow window manager from a wrong window.
    if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null 2>&1; then
        echo "active window: $(active 2>/dev/null); visible windows:" >&2
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            printf '  0x%x %s\n' "$id" "$(xdotool getwindowname "$id")" >&2
        done
    fi
    exit 1
}

need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
    done
}

# A python3 that imports the module $1, in $python; $2 is the Debian package that has it.
# Debian's python3-* modules are for Debian's python3, which another python3 on the PATH may
# not see. Usage: need_python_module MODULE PACKAGE
need_python_module() {
    for python in python3 /usr/bin/python3; do
        command -v "$python" >/dev/null 2>&1 && "$python" -c "import $1" 2>/dev/null && return 0
    done
    echo "no $1 ($2): skipped"
    exit 77
}

# A home, settings, data, cache and runtime folder of our own inside $work, so that tests run
# side by side share no game folder ($XDG_DATA_HOME/pelmora), no toolkit settings or caches
# and no Qt runtime folder. Folders the caller has set up there already are kept.
private_home() {
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
    XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
    export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" &&
        chmod 700 "$XDG_RUNTIME_DIR" || fail "cannot make the private folders in $work"
}

# A display of our own, without a window manager, 1024 x 768 unless XVFB_SCREEN says otherwise
# (as WIDTHxHEIGHTxDEPTH): Xvfb picks a free number and writes it to the pipe, so tests that
# run side by side never race for one. Waits up to ten seconds, for a machine busy with other
# tests.
start_xvfb() {
    private_home
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    pids="$xvfb_pid ${pids:-}"
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(tail -5 "$work/xvfb.log")"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# The same with a window manager, once it announces itself: openbox, or the one named in
# PELMORA_WM (for example xfwm4). start_window_manager alone starts it on a display that
# start_xvfb has opened.
start_display() {
    start_xvfb
    start_window_manager
}

start_window_manager() {
    # Under load the window manager now and then fails to open a display that Xvfb has just
    # announced; it is started again then, up to three times, once the display answers.
    for _ in 1 2 3; do
        ${PELMORA_WM:-openbox} >"$work/wm.log" 2>&1 &
        wm_pid=$!
        pids="$wm_pid $pids"
        # Fifteen seconds: a machine busy with the sanitizer suite can take several to start it.
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -0 "$wm_pid" 2>/dev/null && break
        echo "${PELMORA_WM:-openbox} ended at its start on $DISPLAY: $(tail -2 "$work/wm.log")" >&2
        for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
    done
    kill -0 "$xvfb_pid" 2>/dev/null || echo "Xvfb on $DISPLAY has ended: $(tail -5 "$work/xvfb.log")" >&2
    fail "${PELMORA_WM:-openbox} did not start on $DISPLAY: $(tail -5 "$work/wm.log")"
}

# A visible window by exact title (and, for the two game windows, by client width).
window() {
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if [ -z "${2:-}" ] || [ "$(xwininfo -id "$id" | sed -n 's/^ *Width: *//p')" = "$2" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# The same, waiting up to five seconds for it.
wait_window() {
    for _ in $(seq 100); do
        window "$@" && return 0
        sleep 0.05
    done
    return 1
}

active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *\(0x[0-9a-f]*\).*/\1/p'; }

# The window holds the keyboard focus without a click, within two seconds.
expect_focus() { focus_within 40 "$@"; }

# The same for tests that only need the focus to arrive, not to arrive at once: ten seconds,
# for a machine busy with other tests.
wait_focus() { focus_within 200 "$@"; }

# Usage: focus_within TRIES DESCRIPTION WINDOW; a try every 50 ms.
focus_within() {
    want=$(printf '0x%x' "$3")
    for _ in $(seq "$1"); do
        [ "$(active)" = "$want" ] && [ "$(printf '0x%x' "$(xdotool getwindowfocus)")" = "$want" ] &&
            return 0
        sleep 0.05
    done
    fail "$2 has no keyboard focus (active $(active), focus $(xdotool getwindowfocus))"
}

# The game ($game) on this display through X11, without sound, its errors added to
# $work/game.err; sets game_pid and block1 once its one-player window has the focus. The
# optional context starts the messages. Usage: open_game [CONTEXT]
open_game() {
    SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game" 2>>"$work/game.err" &
    game_pid=$!
    pids="$game_pid $pids"
    block1=$(wait_window Pelmora 356) || fail "${1:+$1: }no one-player window"
    wait_focus "${1:+$1: }the one-player window" "$block1"
}

# The window's outer box, frame included: its client box grown by the frame the window
# manager reports. Sets outer_x, outer_y, outer_w and outer_h; fails without a frame.
outer_box() {
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<EXTENTS
$extents
EXTENTS
    info=$(xwininfo -id "$1")
    outer_x=$(($(client_field "Absolute upper-left X") - left))
    outer_y=$(($(client_field "Absolute upper-left Y") - top))
    outer_w=$(($(client_field Width) + left + right))
    outer_h=$(($(client_field Height) + top + bottom))
}
client_field() { echo "$info" | sed -n "s/^ *$1: *//p" | head -n 1; }

# Whether the outer box outer_box found is centred on the area given, within 1 px; sets
# verdict to how far off it is. Usage: outer_centred_on X Y WIDTH HEIGHT
outer_centred_on() {
    verdict=$(awk -v x="$outer_x" -v y="$outer_y" -v w="$outer_w" -v h="$outer_h" \
        -v ax="$1" -v ay="$2" -v aw="$3" -v ah="$4" 'BEGIN {
        dx = x - (ax + (aw - w) / 2); dy = y - (ay + (ah - h) / 2)
        printf "off by %+.1f,%+.1f", dx, dy
        exit (dx < -1 || dx > 1 || dy < -1 || dy > 1) }')
}

# How many pixels two pictures differ in.
pixels_differing() {
    changed=$(compare -metric AE "$1" "$2" null: 2>&1)
    echo "${changed%% *}"
}

# Waits up to five seconds, for a busy machine, until place 1 of record.sav in this folder
# holds the name given as its ten bytes in hex, and fails, saying what is there, if it never
# does. Usage: expect_stored_name HEX NAME CONTEXT
expect_stored_name() {
    for _ in $(seq 50); do
        name=$(od -A n -t x1 -N 10 record.sav 2>/dev/null | tr -d ' \n')
        [ "$name" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$3: the name stored is $name, not $2"
}
