#!/bin/sh
# The game under a Chinese input method, fcitx5 or IBus, with pinyin on from the start, on a
# display of its own (Xvfb -displayfd, openbox) and a session bus of its own
# (dbus-run-session). Every game key of both modes reaches the game (nothing is swallowed or
# turned into text), and a name typed in pinyin at the name prompt ("ceshi", Space: 测试)
# reaches record.sav as its code page 936 bytes, also after a letter key held through the
# game over, whose repeats must reach neither the prompt nor the input method.
# Usage: ime_e2e.sh pelmora e2e_xkeys e2e_field_cells fcitx5|ibus
#        Exits 77 (skipped) when a needed tool is missing.
set -u
game=$1
xkeys=$2
cells=$3
method=$4

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
    done
}
need Xvfb openbox xdotool xprop xwininfo import xset dbus-run-session dbus-send od python3
[ -x "$xkeys" ] || { echo "no e2e_xkeys (libxtst-dev): skipped"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
case $method in
fcitx5)
    need fcitx5 fcitx5-remote
    module=fcitx5platforminputcontext
    [ -f /usr/share/fcitx5/inputmethod/pinyin.conf ] ||
        { echo "no pinyin for fcitx5 (fcitx5-chinese-addons): skipped"; exit 77; }
    ;;
ibus)
    need ibus ibus-daemon
    module=ibusplatforminputcontext
    [ -x /usr/libexec/ibus-engine-libpinyin ] ||
        { echo "no pinyin for IBus (ibus-libpinyin): skipped"; exit 77; }
    ;;
*)
    echo "no input method $method" >&2
    exit 2
    ;;
esac
ls "$plugins"/platforminputcontexts/*$module* >/dev/null 2>&1 ||
    { echo "no $method input method module for Qt 6: skipped"; exit 77; }

# The input method's settings and data live in a folder of the test's own, which the session
# bus must know too: a service it starts on demand would take them from its environment.
if [ -z "${PELMORA_IME_WORK:-}" ]; then
    work=$(mktemp -d)
    mkdir -p "$work/home" "$work/config/fcitx5" "$work/run"
    chmod 700 "$work/run"
    PELMORA_IME_WORK=$work HOME=$work/home XDG_CONFIG_HOME=$work/config \
        XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run \
        dbus-run-session -- sh "$0" "$@"
    status=$?
    rm -rf "$work"
    exit $status
fi
work=$PELMORA_IME_WORK
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; wait' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
. "$(dirname "$0")/play_keys.sh"
start_display
xset r off

# US keys and pinyin, pinyin on in every window from the start, as a Chinese player sets it up.
start_fcitx5() {
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
    cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=All
CONFIG
    fcitx5 >"$work/ime.log" 2>&1 &
    pids="$! $pids"
    # It loads the default input method in the background after it starts: a minute, for a
    # busy machine, to have pinyin ready before the game.
    for _ in $(seq 600); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null |
            grep -q true && grep -q "Loaded addon pinyin" "$work/ime.log" && return 0
        sleep 0.1
    done
    fail "fcitx5 with pinyin did not start: $(tail -5 "$work/ime.log")"
}

# IBus with its pinyin engine for every window (IBus shares one engine by default).
start_ibus() {
    ibus-daemon --panel=disable --emoji-extension=disable >"$work/ime.log" 2>&1 &
    pids="$! $pids"
    # Setting the engine says it failed even when it did not: what counts is the engine then.
    for _ in $(seq 600); do
        if [ "$(ibus address 2>/dev/null)" != "(null)" ]; then
            ibus engine libpinyin >/dev/null 2>&1
            [ "$(ibus engine 2>/dev/null)" = libpinyin ] && return 0
        fi
        sleep 0.1
    done
    fail "ibus-daemon with pinyin did not start: $(tail -5 "$work/ime.log")"
}

# Pinyin is on in the window with the focus; fcitx5 loads it when a text field first asks,
# which takes a while on a busy machine.
expect_pinyin() {
    for _ in $(seq 300); do
        case $method in
        fcitx5) [ "$(fcitx5-remote)" = 2 ] && [ "$(fcitx5-remote -n)" = pinyin ] && return 0 ;;
        ibus) [ "$(ibus engine)" = libpinyin ] && return 0 ;;
        esac
        sleep 0.1
    done
    fail "$1: pinyin is not on"
}

start_$method

mkdir "$work/play" && cd "$work/play" || fail "no work folder"
# A table that every game enters, so that the game over asks for a name.
python3 -c '
import struct
with open("record.sav", "wb") as f:
    for i in range(5):
        f.write(b"Low%-7d" % i + struct.pack("<iid", 0, -1000 * (i + 1), 45000.0) + bytes(24))
'
case $method in
fcitx5) im_module=fcitx ;;
ibus) im_module=ibus ;;
esac
export QT_IM_MODULE=$im_module XMODIFIERS=@im=$im_module
open_game

context="$method with pinyin"
# The game talks to the input method (its Qt module is loaded), and pinyin is on from the
# start (the name prompt below shows it). The game windows hold no text field, so Qt gives
# the input method none of their keys: they reach the game as they are, which is what the keys
# below show; the input method has not even an input context for them to ask about.
grep -q "$module" "/proc/$game_pid/maps" || fail "the game did not load the $method module"
client_of "$block1"
expect_single_keys
echo "$context: the one-player keys play"

switch_players $TWO_PLAYERS
block2=$(wait_window Pelmora 704) || fail "no two-player window"
wait_focus "the two-player window" "$block2"
client_of "$block2"
expect_duo_keys AB04 AB06 AD01 AB05
echo "$context: both players' keys play, the letters too"

# Back to one player, at speed 9 and start level 12, so that a game ends by itself within
# seconds; V, which does nothing in that mode, is held through the game over into the name
# prompt with the keyboard's repeats on. Neither the input method nor the prompt may see it.
switch_players $ONE_PLAYER fast
block1=$(wait_window Pelmora 356) || fail "no one-player window after the switch"
wait_focus "the one-player window after the switch" "$block1"
xset r on
xset r rate 250 30
"$xkeys" tap FK05 down AB04
prompt=
for _ in $(seq 600); do
    prompt=$(window 恭喜恭喜) && break
    sleep 0.1
done
[ -n "$prompt" ] || fail "no name prompt within a minute"
sleep 2
"$xkeys" up AB04
xset r off
sleep 0.5
wait_focus "the name prompt" "$prompt"
expect_pinyin "the name prompt"
# The default name is selected: the pinyin replaces it.
xdotool type --delay 150 ceshi
sleep 0.5
xdotool key space
sleep 0.5
xdotool key Return
window_gone=
for _ in $(seq 100); do
    window 恭喜恭喜 >/dev/null || { window_gone=yes; break; }
    sleep 0.1
done
[ -n "$window_gone" ] || fail "the name prompt did not close on Enter"
wait_window 游戏排行榜 >/dev/null || fail "no ranking window after the name"
# 测试 in code page 936 is b2 e2 ca d4, padded with spaces to 10 bytes.
expect_stored_name b2e2cad4202020202020 测试 "$context"
echo "$context: the name typed in pinyin, 测试, stored as b2 e2 ca d4"
echo "E2E passed"
