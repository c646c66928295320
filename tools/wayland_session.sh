# Sourced by the Wayland end-to-end tests: a private, headless sway session with XWayland, the
# helpers to run a program in it, to find its windows and their focus, and to take pictures.
# Needs $work, a scratch folder the caller owns, and adds the processes it starts to $pids,
# which the caller's exit kills. Needs tools/x_session.sh sourced first (fail, need_tools).
#
# sway refuses to run as root, and XWayland lets only sway's own user connect, so when the
# test runs as root (as CI does) the session and everything in it run as nobody.

if [ "$(id -u)" -eq 0 ]; then
    player_uid=65534
    player_gid=65534
else
    player_uid=$(id -u)
    player_gid=$(id -g)
fi

# Runs a command as the session's user, with the session's environment; as_player_exec
# becomes that command, for a program started in the background whose pid is wanted.
as_player() { (as_player_exec "$@"); }
as_player_exec() {
    set -- env HOME="$work/home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland" \
        DISPLAY="$x_display" SWAYSOCK="$swaysock" "$@"
    if [ "$(id -u)" -eq 0 ]; then
        set -- setpriv --reuid="$player_uid" --regid="$player_gid" --clear-groups "$@"
    fi
    exec "$@"
}

# A folder of the session's user inside $work.
player_folder() {
    mkdir -p "$1" && chown "$player_uid:$player_gid" "$1" || fail "cannot make $1"
}

# A copy of a program (and of the sanitizer's suppressions it reads) that the session's user
# can run wherever the build folder is, such as inside root's home.
player_copy() {
    mkdir -p "$work/bin" && chmod 755 "$work/bin" && cp "$1" "$work/bin/" &&
        chmod 755 "$work/bin/$(basename "$1")" || fail "cannot copy $1"
    supp=$(echo "${LSAN_OPTIONS:-}" | sed -n 's/.*suppressions=\([^:]*\).*/\1/p')
    if [ -n "$supp" ] && [ -f "$supp" ]; then
        cp "$supp" "$work/bin/lsan.supp" && chmod 644 "$work/bin/lsan.supp"
        LSAN_OPTIONS=$(echo "$LSAN_OPTIONS" | sed "s|suppressions=[^:]*|suppressions=$work/bin/lsan.supp|")
        export LSAN_OPTIONS
    fi
    echo "$work/bin/$(basename "$1")"
}

# sway on a virtual 1024 x 768 output with XWayland started at once, as a player's session
# with sway's default settings otherwise. Sets wayland, x_display and swaysock.
# XWayland takes the first free display of :0 to :32, and a machine that runs many X servers
# at once (test suites side by side) may have none free for a while: sway is then started
# again, every two seconds, for up to a minute and a half.
start_sway() {
    for _ in $(seq 45); do
        start_sway_once && return 0
        grep -q 'No display available' "$work/sway.log" ||
            { cat "$work/sway.log" >&2; fail "XWayland did not start"; }
        kill "$sway_pid" 2>/dev/null
        wait "$sway_pid" 2>/dev/null
        rm -f "$runtime"/sway-ipc.* "$runtime"/wayland-*
        sleep 2
    done
    cat "$work/sway.log" >&2
    fail "XWayland found no free X display"
}

# Starts sway with XWayland; fails when XWayland does not come up.
start_sway_once() {
    # XWayland's socket folder, as an X server makes it, should no X server have made it yet;
    # an Xvfb of a test beside this one may make it at the same moment.
    if [ ! -d /tmp/.X11-unix ] && [ "$(id -u)" -eq 0 ]; then
        mkdir -m 1777 /tmp/.X11-unix 2>/dev/null || [ -d /tmp/.X11-unix ] ||
            fail "cannot make /tmp/.X11-unix"
    fi
    runtime=$work/runtime
    player_folder "$runtime"
    chmod 700 "$runtime"
    player_folder "$work/home"
    cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1024x768 position 0,0
xwayland force
CONF
    wayland=
    x_display=
    swaysock=
    if [ "$(id -u)" -eq 0 ]; then
        set -- setpriv --reuid="$player_uid" --regid="$player_gid" --clear-groups
    else
        set --
    fi
    "$@" env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    pids="$sway_pid ${pids:-}"
    # A loaded machine can take several seconds to bring up sway and XWayland.
    for _ in $(seq 400); do
        swaysock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
        [ -n "$swaysock" ] && break
        sleep 0.05
    done
    [ -n "$swaysock" ] || { cat "$work/sway.log" >&2; fail "sway did not start"; }
    wayland=$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -n 1)
    [ -n "$wayland" ] || fail "sway made no Wayland socket"
    # sway hands XWayland's display to the programs it starts, once XWayland is ready.
    player_folder "$work/ask"
    for _ in $(seq 400); do
        as_player swaymsg exec "printenv DISPLAY > $work/ask/display" >/dev/null 2>&1
        sleep 0.05
        x_display=$(cat "$work/ask/display" 2>/dev/null)
        [ -n "$x_display" ] && as_player xprop -root >/dev/null 2>&1 && return 0
        grep -q 'Failed to start Xwayland' "$work/sway.log" && return 1
    done
    return 1
}

# The windows sway manages, one a line: title, shell (xwayland or xdg_shell), the window's
# box with its border (x, y, width, height), the height of the title bar above that box, and
# whether it has the focus (1 or 0).
sway_windows() {
    as_player swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") and node.get("type") in ("con", "floating_con"):
        r, d = node["rect"], node.get("deco_rect") or {"height": 0}
        print("\t".join(str(v) for v in (node.get("name"), node.get("shell"), r["x"], r["y"],
              r["width"], r["height"], d["height"], 1 if node.get("focused") else 0)))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# The line of sway_windows for a title, waiting up to fifteen seconds for it.
wait_sway_window() {
    deadline=$(($(date +%s) + 15))
    while :; do
        line=$(sway_windows | awk -F '\t' -v t="$1" '$1 == t' | head -n 1)
        [ -n "$line" ] && { echo "$line"; return 0; }
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Sets win_title, win_shell, win_x, win_y, win_w, win_h, win_title_bar and win_focused from
# such a line.
read_window() {
    IFS='	' read -r win_title win_shell win_x win_y win_w win_h win_title_bar win_focused <<LINE
$1
LINE
}

# A picture of part of the screen.
shot() {
    as_player grim -g "$1,$2 ${3}x$4" "$5" || fail "grim could not take a picture"
}
