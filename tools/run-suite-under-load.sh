#!/bin/sh
# Runs a build's whole test suite RUNS times in a row while stress-ng keeps every core busy, as
# a machine does that builds something else beside the tests: a test that fails by chance
# fails here. Each run's failures are listed, with the ctest output kept in
# BUILD/under-load/run-N.log; the script fails if any run failed.
# Usage: run-suite-under-load.sh BUILD [RUNS [CTEST-OPTIONS...]]    (20 runs unless told)
set -eu
build="$(cd "$1" && pwd)"
runs=${2:-20}
[ $# -ge 2 ] && shift 2 || shift $#
command -v stress-ng >/dev/null 2>&1 || { echo "run-suite-under-load: no stress-ng" >&2; exit 1; }

logs=$build/under-load
rm -rf "$logs"
mkdir -p "$logs"
# One CPU hog for every core, at the tests' own priority.
stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null' EXIT

# Three tests to a core, as `make test` runs them.
jobs=$((3 * $(nproc)))
failed=0
start=$(date +%s)
for run in $(seq "$runs"); do
    begin=$(date +%s)
    if (cd "$build" && ctest --output-on-failure -j "$jobs" "$@") >"$logs/run-$run.log" 2>&1; then
        result=passed
    else
        result="FAILED: $(sed -n '/tests FAILED:/,$ s/^[[:space:]]*[0-9]* - //p' "$logs/run-$run.log" | tr '\n' ' ')"
        failed=$((failed + 1))
    fi
    echo "run $run of $runs, $(($(date +%s) - begin)) s: $result"
done
echo "run-suite-under-load: $failed of $runs runs failed, $(($(date +%s) - start)) s in all"
[ "$failed" -eq 0 ]
