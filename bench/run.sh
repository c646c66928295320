#!/bin/sh
# Runs every benchmark built under the given build folder from inside that folder, where
# the game's data files are; each benchmark prints its own ratios against a baseline.
set -eu
build="$(cd "${1:-build}" && pwd)"
status=0
for b in "$build"/bench/*/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    (cd "$build" && "$b") || status=1
done
exit $status
