#!/bin/sh
# The game installed under a prefix, as a player has it: every file in its place and valid,
# the command line without a display, and the installed command choosing its game folder.
# installed_e2e.sh runs it on `cmake --install` of a build, package_e2e.sh on the unpacked
# Debian package, and debian/tests/game on the package installed in /usr.
# Usage: installed_game.sh prefix version    Exits 77 (skipped) when a tool is missing.
set -u
prefix=$1
version=$2

work=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import compare identify gzip cmp desktop-file-validate appstreamcli

game=$prefix/games/pelmora
for file in games/pelmora \
    share/games/pelmora/help.txt share/games/pelmora/blockchm.wav \
    share/games/pelmora/blockhjl.wav share/games/pelmora/blockggl.wav \
    share/games/pelmora/blockbsl.wav share/games/pelmora/blockjy.wav \
    share/applications/pelmora.desktop share/metainfo/org.example.Pelmora.metainfo.xml \
    share/icons/hicolor/scalable/apps/pelmora.svg share/icons/hicolor/48x48/apps/pelmora.png \
    share/icons/hicolor/64x64/apps/pelmora.png share/icons/hicolor/128x128/apps/pelmora.png \
    share/man/man6/pelmora.6.gz share/doc/pelmora/copyright share/doc/pelmora/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$game" ] || fail "the installed program cannot be run"
for size in 48 64 128; do
    identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/pelmora.png" |
        grep -qx "${size}x$size" || fail "the $size px icon is not $size px"
done
desktop-file-validate "$prefix/share/applications/pelmora.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$prefix/share/metainfo/org.example.Pelmora.metainfo.xml" ||
    fail "AppStream metadata invalid"
gzip -t "$prefix/share/man/man6/pelmora.6.gz" || fail "manual page not gzipped"

# The command line answers without a display.
answer=$(env -u DISPLAY "$game" --version) || fail "--version failed"
[ "$answer" = "pelmora $version" ] || fail "--version said: $answer"
env -u DISPLAY "$game" --help | grep -q -- --version || fail "--help does not list --version"
env -u DISPLAY "$game" --fullscreen 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "an unknown option ended with $status, not 2"
grep -q fullscreen "$work/err" || fail "an unknown option gave no clear message"

start_display

# Runs the installed command from a start folder with a home of its own, shows the help
# window with F1 and keeps its picture in help-$1.png.
run_game() {
    (cd "$2" && HOME=$work/home-$1 XDG_DATA_HOME=$work/data-$1 SDL_AUDIODRIVER=dummy \
        QT_QPA_PLATFORM=xcb exec "$game") &
    pid=$!
    pids="$pid $pids"
    block1=$(wait_window Pelmora 356) || fail "$1: no game window"
    expect_focus "$1: the game window" "$block1"
    xdotool key F1
    help=$(wait_window 帮助) || fail "$1: F1 showed no help window"
    sleep 0.3
    import -window "$help" "$work/help-$1.png"
    xdotool key alt+F4
    expect_focus "$1: the game window after the help" "$block1"
}

# Qt's own options go to Qt: the display named on the command line is the one used, the
# environment's is none.
mkdir "$work/qt"
(cd "$work/qt" && exec env HOME="$work/home-qt" XDG_DATA_HOME="$work/data-qt" DISPLAY=:9999 \
    SDL_AUDIODRIVER=dummy "$game" -platform xcb -display "$DISPLAY" -style Fusion -reverse) &
pid=$!
pids="$pid $pids"
block1=$(wait_window Pelmora 356) || fail "no game window with Qt's options"
kill "$pid"
wait "$pid" 2>/dev/null

# Started from an old game folder that holds only record.sav, the game plays there: it makes
# no folder of its own, shows the installed help text and writes nothing into the folder.
mkdir "$work/own"
head -c 250 /dev/zero >"$work/table"
cp "$work/table" "$work/own/record.sav"
run_game own "$work/own"
[ ! -e "$work/data-own/pelmora" ] || fail "own: a per-user game folder was made"
kill "$pid"
wait "$pid" 2>/dev/null
[ "$(ls -A "$work/own")" = record.sav ] || fail "own: the folder now holds $(ls -A "$work/own")"
cmp -s "$work/own/record.sav" "$work/table" || fail "own: record.sav changed"

# A help.txt of the player's own wins, even an empty one: the help window shows nothing.
mkdir "$work/blank"
cp "$work/table" "$work/blank/record.sav"
: >"$work/blank/help.txt"
run_game blank "$work/blank"
kill "$pid"
wait "$pid" 2>/dev/null

# Started from an empty folder, the game makes its per-user folder and plays there.
mkdir "$work/empty"
run_game fresh "$work/empty"
folder=$work/data-fresh/pelmora
for file in help.txt blockchm.wav blockhjl.wav blockggl.wav blockbsl.wav blockjy.wav; do
    cmp -s "$folder/$file" "$prefix/share/games/pelmora/$file" || fail "fresh: $file missing in $folder"
done
[ "$(pixels_differing "$work/help-blank.png" "$work/help-fresh.png")" -gt 200 ] ||
    fail "fresh: the help window shows no more than it does with an empty help.txt"
# The old folder's help window shows the same text; only the caret may have blinked.
[ "$(pixels_differing "$work/help-own.png" "$work/help-fresh.png")" -le 40 ] ||
    fail "own: the help window does not show the installed help text"

# A game over leaves record.sav in the game folder (empty when no result was good enough
# for the table): the fast drop held until the field is full; a good result is asked for a
# name, then the ranking window shows.
xdotool key F5
sleep 0.2
xdotool keydown Down
for _ in $(seq 600); do
    if window 恭喜恭喜 >/dev/null; then
        xdotool keyup Down
        xdotool key Return
    fi
    window 游戏排行榜 >/dev/null && break
    sleep 0.05
done
xdotool keyup Down
window 游戏排行榜 >/dev/null || fail "fresh: no game over"
[ -f "$folder/record.sav" ] || fail "fresh: no record.sav in $folder"
[ -z "$(ls -A "$work/empty")" ] || fail "fresh: the start folder holds $(ls -A "$work/empty")"
kill "$pid"
wait "$pid" 2>/dev/null

# In a zh_CN.GBK locale, a home and folders named in GBK ("用户", "游戏", "空") are used as
# the bytes they are: an old game folder is played in, and from a folder that is none the
# per-user folder is made in the home, with nothing made beside it. The locale is made here
# (localedef), where the system lacks it; without localedef this part is left out.
run_gbk() {
    (cd "$2" && exec env -u XDG_DATA_HOME LOCPATH="$work/locale" LANG=zh_CN.GBK LC_ALL=zh_CN.GBK \
        HOME="$work/gbk/$home_name" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb "$game") &
    pid=$!
    pids="$pid $pids"
    wait_window Pelmora 356 >/dev/null || fail "gbk $1: no game window"
    kill "$pid"
    wait "$pid" 2>/dev/null
}
mkdir -p "$work/locale"
if command -v localedef >/dev/null 2>&1 &&
    localedef -f GBK -i zh_CN "$work/locale/zh_CN.GBK" >/dev/null 2>&1; then
    home_name=$(printf '\323\303\273\247')
    old_name=$(printf '\323\316\317\267')
    empty_name=$(printf '\277\325')
    mkdir -p "$work/gbk/$home_name" "$work/gbk/$old_name" "$work/gbk/$empty_name"
    cp "$work/table" "$work/gbk/$old_name/record.sav"
    run_gbk old "$work/gbk/$old_name"
    [ -z "$(ls -A "$work/gbk/$home_name")" ] || fail "gbk old: a per-user folder was made"
    [ "$(ls -A "$work/gbk/$old_name")" = record.sav ] ||
        fail "gbk old: the folder now holds $(ls -A "$work/gbk/$old_name")"
    run_gbk fresh "$work/gbk/$empty_name"
    for file in help.txt blockchm.wav; do
        cmp -s "$work/gbk/$home_name/.local/share/pelmora/$file" "$prefix/share/games/pelmora/$file" ||
            fail "gbk fresh: $file missing in the home's game folder"
    done
    [ -z "$(ls -A "$work/gbk/$empty_name")" ] || fail "gbk fresh: the start folder is not empty"
    [ "$(ls -A "$work/gbk" | wc -l)" -eq 3 ] || fail "gbk: a folder was made beside the home"
    echo "gbk: the game folders named in GBK are found and nothing is made elsewhere"
else
    echo "gbk: no zh_CN.GBK locale can be made here: that part is left out"
fi

# Without HOME the per-user folder cannot be known. A message box over the game window says
# so and where the game plays instead; it has the focus, and once answered the game has it.
mkdir "$work/homeless"
(cd "$work/homeless" && exec env -u HOME -u XDG_DATA_HOME SDL_AUDIODRIVER=dummy \
    QT_QPA_PLATFORM=xcb "$game" 2>"$work/homeless.err") &
pid=$!
pids="$pid $pids"
block1=$(wait_window Pelmora 356) || fail "homeless: no game window"
box=
for _ in $(seq 200); do
    current=$(active)
    if [ -n "$current" ] && [ "$current" != 0x0 ] && [ "$current" != "$(printf '0x%x' "$block1")" ]; then
        box=$current
        break
    fi
    sleep 0.05
done
[ -n "$box" ] || fail "homeless: no message box took the focus"
expect_focus "homeless: the message box" "$((box))"
xdotool key Return
expect_focus "homeless: the game window after the message box" "$block1"
grep -q "playing in $work/homeless" "$work/homeless.err" ||
    fail "homeless: standard error says $(cat "$work/homeless.err")"
[ -z "$(ls -A "$work/homeless")" ] || fail "homeless: the start folder holds $(ls -A "$work/homeless")"
echo "E2E passed"
