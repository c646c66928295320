#!/bin/sh
# The unit tests pass wherever a person keeps the checkout: once in a folder only root can
# enter (a checkout under /root, say), run as root, where the tests that turn themselves into
# nobody must not reach back into the checkout; and once as an unprivileged user (nobody) in
# a folder of that user's own, with a plain user's PATH (no sbin) and no locale.
# Each run copies the source tree (what git would commit, with the changes not yet committed)
# and builds it afresh, through ccache where installed, so that the suite's own build folder
# and its location play no part.
# Usage: private_clone_e2e.sh source-folder   Exits 77 (skipped) when not root or a tool is
# missing: the other user, and a folder the tests cannot leave, need root to be made.
set -u
root=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    echo "skipped: $*"
    exit 77
}
fail() {
    echo "private clone failed: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "a folder of another user's, and that user, need root to be made"
for tool in git cmake ninja ctest setpriv; do
    command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || skip "$root is not a git checkout"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Four jobs at the lowest priority: the rest of the suite, which keeps real time, runs beside it.
jobs=4
launcher=$(command -v ccache || true)

# Copies the tree into $1 and builds it there, without the benchmarks.
build_copy() {
    # A file deleted but not yet committed is still listed: tar passes over it.
    mkdir -p "$1" &&
        git -C "$root" ls-files -z --cached --others --exclude-standard |
        (cd "$root" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
            tar -xf - -C "$1" || fail "cannot copy the tree into $1"
    (cd "$1" && CCACHE_BASEDIR=$1 CCACHE_NOHASHDIR=1 \
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DPELMORA_BUILD_BENCHMARKS=OFF &&
        CCACHE_BASEDIR=$1 CCACHE_NOHASHDIR=1 nice -n 19 cmake --build build -j "$jobs") \
        >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the build in $1 failed"; }
}

# Runs the unit label in the build folder under $1, as the user of the command given, if any.
unit_tests() {
    folder=$1
    shift
    (cd "$folder/build" && nice -n 19 "$@" ctest -L unit --output-on-failure -j "$jobs") \
        >"$work/unit.log" 2>&1 ||
        { tail -n 80 "$work/unit.log"; fail "the unit tests failed in $folder ($*)"; }
    grep -E 'tests passed|tests failed' "$work/unit.log"
}

# As root, in a folder of root's own that no one else can enter.
chmod 700 "$work"
mkdir -m 700 "$work/private"
start=$(date +%s)
build_copy "$work/private/src"
echo "built in a 0700 folder of root's in $(($(date +%s) - start)) s"
unit_tests "$work/private/src"
rm -rf "$work/private"

# As nobody, in a folder of nobody's own that no one else can enter, with a fresh home, the
# PATH a plain user's login shell has, and no locale at all. The folder above it is open to
# passing through only.
chmod 711 "$work"
mkdir -m 700 "$work/user"
start=$(date +%s)
build_copy "$work/user/src"
echo "built for nobody in $(($(date +%s) - start)) s"
mkdir "$work/user/home"
chown -R 65534:65534 "$work/user"
unit_tests "$work/user/src" setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$work/user/home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
echo "E2E passed"
