#!/bin/sh
# Two builds of this source tree must give the same bytes. Both build the source package
# and the binary packages with tools/build-packages.sh (without the tests: they change
# nothing in the packages); the second differs from the first in everything a build must
# not depend on: the folder and the length of its path, the time zone, the umask, the
# locale, the home folder and, through faketime, the clock, a year and more ahead. Every
# .deb, the .dsc and both source tarballs are then compared byte for byte; on a difference
# diffoscope (when installed) shows where, and the check fails.
# The time stamps inside come from debian/changelog (SOURCE_DATE_EPOCH).
#
# Usage: check-reproducible.sh [--reference folder] output-folder
#   The first build goes into output-folder/a and stays there, the second into
#   output-folder/b. With --reference, a build made before of the same tree (the folder
#   that holds its .changes file) takes the first one's place: only the second is built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
reference=
if [ "${1:-}" = --reference ]; then
    reference=$(cd "$2" && pwd)
    shift 2
fi
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
start=$(date +%s)

for tool in dpkg-buildpackage faketime localedef; do
    command -v "$tool" >/dev/null 2>&1 || { echo "check-reproducible: no $tool" >&2; exit 1; }
done
jobs=$(nproc)
options="nocheck parallel=$jobs"

if [ -z "$reference" ]; then
    echo "check-reproducible: first build, in $out/a"
    rm -rf "$out/a"
    (umask 022 && env TZ=UTC LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
        sh "$root/tools/build-packages.sh" --source "$out/a") >"$out/a.log" 2>&1 ||
        { tail -n 60 "$out/a.log"; echo "check-reproducible: the first build failed" >&2; exit 1; }
    reference=$out/a
fi

# A Chinese locale of the check's own (localedef needs no root with LOCPATH), a time zone
# fourteen hours east of UTC, a umask that leaves files group-writable, a deeper folder.
# The clock that every program of the build reads runs 400 days ahead, but the times of
# files stay real (NO_FAKE_STAT): with those shifted too, ninja finds its own build file
# out of date for ever.
second=$out/b/second-build-in-a-folder-with-a-longer-path
rm -rf "$out/b"
mkdir -p "$second" "$out/b/home" "$out/b/locale"
localedef -i zh_CN -f UTF-8 -c "$out/b/locale/zh_CN.UTF-8" 2>/dev/null ||
    [ -d "$out/b/locale/zh_CN.UTF-8" ] ||
    { echo "check-reproducible: localedef could not make zh_CN.UTF-8" >&2; exit 1; }
echo "check-reproducible: second build, in $second"
(umask 002 && env HOME="$out/b/home" TZ=CST-14 LOCPATH="$out/b/locale" LANG=zh_CN.UTF-8 \
    LC_ALL=zh_CN.UTF-8 DEB_BUILD_OPTIONS="$options" \
    NO_FAKE_STAT=1 faketime -f +400d sh "$root/tools/build-packages.sh" --source "$second") >"$out/b.log" 2>&1 ||
    { tail -n 60 "$out/b.log"; echo "check-reproducible: the second build failed" >&2; exit 1; }

different=0
compared=0
for first in "$reference"/*.deb "$reference"/*.dsc "$reference"/*.tar.xz; do
    [ -e "$first" ] || continue
    name=$(basename "$first")
    other=$second/$name
    compared=$((compared + 1))
    if [ ! -e "$other" ]; then
        echo "check-reproducible: $name is missing from the second build" >&2
        different=$((different + 1))
        continue
    fi
    if cmp -s "$first" "$other"; then
        echo "same: $name ($(stat -c %s "$first") bytes, sha256 $(sha256sum <"$first" | cut -c1-16)...)"
    else
        echo "DIFFERENT: $name" >&2
        different=$((different + 1))
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope --text - --max-report-size 200000 "$first" "$other" >&2 || true
        fi
    fi
done
[ "$compared" -ge 5 ] || { echo "check-reproducible: only $compared files to compare" >&2; exit 1; }
echo "check-reproducible: $compared files compared, $different different, $(($(date +%s) - start)) s"
[ "$different" -eq 0 ]
