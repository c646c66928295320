#!/bin/sh
# Builds the Debian packages of this checkout as a build machine does, in a copy of the
# source tree, since dpkg-buildpackage builds inside the tree it is given and writes its
# results into the folder above it. The copy is output-folder/pelmora-<upstream version>;
# the packages and their .buildinfo and .changes files are left in output-folder.
# By default the binary packages only, unsigned: `dpkg-buildpackage -b -us -uc`. With
# --source, the source package too (`dpkg-buildpackage -us -uc`), from an upstream tarball
# made of the copy without its debian/ folder.
# DEB_BUILD_OPTIONS passes through (nocheck, parallel=N); without a parallel=N the build
# uses every core.
# Usage: build-packages.sh [--source] output-folder [more dpkg-buildpackage options]
set -eu
build=-b
if [ "${1:-}" = --source ]; then
    build=
    shift
fi
out=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)

changelog=$root/debian/changelog
upstream=$(dpkg-parsechangelog -l "$changelog" -S Version | sed 's/-[^-]*$//')
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/pelmora-$upstream
rm -rf "$tree" "$out"/pelmora_* "$out"/pelmora-dbgsym_*
mkdir "$tree"

# The files of the checkout as they are now, uncommitted changes and new files included,
# but nothing git ignores (the build folders, packages made before). Outside a git checkout,
# in an unpacked source package, it is the whole tree but its build folders.
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        tar -C "$root" --null --files-from=- --ignore-failed-read -cf - 2>/dev/null |
        tar -C "$tree" -xf -
else
    tar -C "$root" --exclude='./build*' --exclude='./obj-*' --exclude='./*.deb' -cf - . |
        tar -C "$tree" -xf -
fi
[ -f "$tree/debian/rules" ] || { echo "build-packages: no debian/rules in the copy" >&2; exit 1; }
# The modes git keeps, whatever the umask of the checkout and of this run: writable by the
# owner only, readable by all, executable where they were.
chmod -R u+rwX,go-w,go+rX "$tree"

# The upstream tarball holds the files as they are, in a fixed order, owner and time, so
# that the same tree always gives the same tarball.
if [ -z "$build" ]; then
    orig=$out/pelmora_$upstream.orig.tar.xz
    tar -C "$out" --exclude="pelmora-$upstream/debian" --sort=name --owner=0 --group=0 \
        --numeric-owner --mtime="@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" \
        -cf - "pelmora-$upstream" | xz -T1 >"$orig"
fi

jobs=-jauto
case " ${DEB_BUILD_OPTIONS:-} " in
*" parallel="*) jobs= ;;
esac
cd "$tree"
# shellcheck disable=SC2086
dpkg-buildpackage $build -us -uc $jobs "$@"
