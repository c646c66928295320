#!/bin/sh
# The Debian packages, built as a maintainer builds them: dpkg-buildpackage makes the source
# package and the binary and debug-symbol packages of this source tree (without running the
# test suite a second time); lintian finds nothing in them that is not overridden with a
# reason; the program is hardened and stripped, its debug symbols are in the -dbgsym
# package; the package holds what an install of this build puts under /usr and depends on
# what the program needs also where the linker cannot see it; and dpkg installs it, the
# installed game passes installed_game.sh, and dpkg removes it without a trace.
# dpkg installs into a folder of the test's own (--instdir, --admindir), so the test needs
# no root and leaves the machine as it was; debian/tests installs it for real.
# Usage: package_e2e.sh build-folder      Exits 77 (skipped) when a needed tool is missing.
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/tools/x_session.sh"
need_tools dpkg-buildpackage dpkg-deb dpkg dh lintian hardening-check readelf apt-get \
    Xvfb openbox xdotool xprop xwininfo import compare identify desktop-file-validate appstreamcli
[ -d "$root/debian" ] || fail "no debian/ folder in $root"

# The packages are built in a folder of the test's own, or in PELMORA_PACKAGE_OUTPUT when
# that names one, where they stay for what comes after the test (CI checks their bytes
# against a second build and runs autopkgtest on them).
out=${PELMORA_PACKAGE_OUTPUT:-$work/out}
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
    sh "$root/tools/build-packages.sh" --source "$out" >"$work/build.log" 2>&1 ||
    { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage failed"; }
cd "$out" || fail "no output folder $out"
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
deb=$PWD/pelmora_${version}_$arch.deb
dbgsym=$PWD/pelmora-dbgsym_${version}_$arch.deb
for file in "$deb" "$dbgsym" "pelmora_$version.dsc" "pelmora_$upstream.orig.tar.xz" \
    "pelmora_$version.debian.tar.xz" "pelmora_${version}_$arch.changes"; do
    [ -s "$file" ] || fail "dpkg-buildpackage made no $file; it made: $(ls)"
done

# lintian, pedantic and with the experimental tags: every tag it still shows is a fault,
# since each one that stays has an override in debian/ that says why.
lintian --pedantic --display-info --display-experimental "pelmora_${version}_$arch.changes" \
    >"$work/lintian" 2>&1
[ $? -le 1 ] || { cat "$work/lintian"; fail "lintian could not check the packages"; }
cat "$work/lintian"
! grep -q '^[EWIPX]: ' "$work/lintian" || fail "lintian has tags without an override"

# Hardening. hardening-check is given two exceptions, each checked here in another way:
# fortified functions, since it counts only calls the compiler turned into __*_chk ones,
# and this program has none to turn (every compile line must carry the flag, then); and
# control-flow protection, which no program of Debian 12 has, as its C library's start
# files are built without it.
dpkg-deb -x "$deb" "$work/unpacked"
program=$work/unpacked/usr/games/pelmora
hardening-check --nofortify --nocfprotection "$program" || fail "hardening-check failed"
grep ' -c .*\.cpp$' "$work/build.log" >"$work/compiles"
[ "$(wc -l <"$work/compiles")" -ge 20 ] || fail "the build log shows too few compile lines"
for flag in -D_FORTIFY_SOURCE=2 -O2 -fstack-protector-strong -ffile-prefix-map=; do
    missing=$(grep -c -v -e " $flag" "$work/compiles")
    [ "$missing" -eq 0 ] || fail "$missing compile lines lack $flag"
done

# Stripped, with the debug symbols in the -dbgsym package under the program's build id.
readelf -S "$program" >"$work/sections"
! grep -q -e '\.symtab' -e '\.debug_' -e '\.comment' "$work/sections" ||
    fail "the program is not stripped: $(grep -o -e '\.symtab' -e '\.debug_[a-z]*' -e '\.comment' "$work/sections" | tr '\n' ' ')"
id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
[ -n "$id" ] || fail "the program has no build id"
dpkg-deb -c "$dbgsym" >"$work/dbgsym"
grep -q "usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" "$work/dbgsym" ||
    fail "the -dbgsym package has no debug file for build id $id"

# What an install of this build puts under /usr, the package holds; debhelper adds the
# Debian changelog and lintian's overrides.
cmake --install "$build" --prefix "$work/usr" >/dev/null || fail "cmake --install failed"
(cd "$work" && find usr -type f | sed 's|^|./|' | sort) >"$work/installed"
echo ./usr/share/doc/pelmora/changelog.Debian.gz >>"$work/installed"
echo ./usr/share/lintian/overrides/pelmora >>"$work/installed"
sort -o "$work/installed" "$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package does not hold what is installed"
[ "$(wc -l <"$work/packaged")" -ge 20 ] || fail "the package holds too few files"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2-2.0-0 fonts-noto-cjk libqt6widgets6 libc6; do
    echo "$depends" | grep -q "$need" || fail "the package does not depend on $need: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$work/control"
grep -q md5sums "$work/control" || fail "the package has no md5sums"

# Every dependency can be met on this machine, and dpkg installs the package and removes it.
apt-get install --simulate --quiet "$deb" >"$work/apt" 2>&1 ||
    { cat "$work/apt"; fail "apt cannot install the package's dependencies"; }
admin=$work/dpkg
mkdir -p "$admin/info" "$admin/updates" "$work/root"
touch "$admin/status" "$admin/available"
# dpkg looks for ldconfig and start-stop-daemon on the PATH, which for a plain user holds no
# sbin folder.
in_root() {
    env PATH="/usr/local/sbin:/usr/sbin:/sbin:$PATH" dpkg --force-not-root --force-depends --instdir="$work/root" --admindir="$admin" \
        --log=/dev/null "$@"
}
in_root --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --install failed"; }
in_root --verify pelmora || fail "dpkg --verify found changed files"
sh "$here/installed_game.sh" "$work/root/usr" "$upstream"
status=$?
[ "$status" -ne 77 ] || exit 77
[ "$status" -eq 0 ] || fail "the game installed from the package failed its test ($status)"
in_root --purge pelmora >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
left=$(find "$work/root" -type f)
[ -z "$left" ] || fail "dpkg --purge left $left"
echo "E2E passed"
