#!/bin/sh
# Runs every libFuzzer target of a clang build for the given seconds each, starting from its
# regression cases and keeping what it learns in a corpus folder beside the build, up to JOBS
# targets at a time (one unless told). Prints the executions of each; a finding is left as
# crash-* (or leak-*, timeout-*, oom-*) in the folder named, and the run fails.
# Usage: run-fuzzers.sh BUILD SECONDS [JOBS]
set -eu
build="$(cd "$1" && pwd)"
seconds=$2
jobs=${3:-1}
source="$(cd "$(dirname "$0")/.." && pwd)"
# A WAV header may claim a data chunk of up to 4 GB, which SDL asks for in one allocation
# before it finds the file too short (cheap in the game, slow under the sanitizer); that one
# allocation is allowed, more memory is not. A request too large to be made at all returns
# null as it does in the game (SDL then reports the cue as unplayable), instead of stopping.
# (The cue fuzzer works in a temporary folder: its findings are written there.)
fuzz_one() {
    fuzzer=$1
    name=$(basename "$fuzzer")
    corpus="$build/fuzz-corpus/$name"
    work="$build/fuzz-findings/$name"
    mkdir -p "$corpus" "$work"
    regressions=$(find "$source/tests" -type d -path "*/fuzz-regressions/$name" | head -n 1)
    if (cd "$work" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 "$fuzzer" \
            -max_total_time="$seconds" -malloc_limit_mb=4100 -print_final_stats=1 \
            "$corpus" $regressions >"$work/log.txt" 2>&1); then
        echo "== $name: $(grep -E '^stat::number_of_executed_units' "$work/log.txt" | sed 's/.*: *//') runs"
    else
        echo "== $name: FINDING, see $work" >&2
        tail -n 30 "$work/log.txt" >&2
        return 1
    fi
}

fuzzers=$(find "$build/tests" -type f -name 'fuzz_*' -perm -u+x | sort)
if [ -z "$fuzzers" ]; then
    echo "no fuzz targets in $build (they are built with clang only)" >&2
    exit 1
fi
status=0
running=0
pids=""
for fuzzer in $fuzzers; do
    fuzz_one "$fuzzer" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for pid in $pids; do
            wait "$pid" || status=1
        done
        pids=""
        running=0
    fi
done
for pid in $pids; do
    wait "$pid" || status=1
done
exit $status
