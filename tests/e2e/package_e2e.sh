#!/bin/sh
# The Debian package: it builds, holds exactly what an install puts under /usr, depends on
# what the program needs also where the linker cannot see it, and lintian finds no error.
# Usage: package_e2e.sh build-folder      Exits 77 (skipped) when a needed tool is missing.
set -u
build=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../tools/x_session.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/pelmora_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package made"

cmake --install "$build" --prefix "$work/usr" >/dev/null || fail "cmake --install failed"
(cd "$work" && find usr -type f | sed 's|^|./|' | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff "$work/installed" "$work/packaged" || fail "the package does not hold what is installed"
[ "$(wc -l <"$work/packaged")" -ge 20 ] || fail "the package holds too few files"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2-2.0-0 fonts-noto-cjk libqt6widgets6 libc6; do
    echo "$depends" | grep -q "$need" || fail "the package does not depend on $need: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q md5sums || fail "the package has no md5sums"

if command -v lintian >/dev/null 2>&1; then
    lintian "$deb" >"$work/lintian" 2>/dev/null
    cat "$work/lintian"
    ! grep -q '^E:' "$work/lintian" || fail "lintian found errors"
fi
echo "E2E passed"
