#!/bin/sh
# Runs every libFuzzer target of a clang build for the given seconds each, starting from its
# regression cases and keeping what it learns in a corpus folder beside the build. Prints the
# executions of each; a finding is left as crash-* in the folder named, and the run fails.
# Usage: run-fuzzers.sh BUILD SECONDS
set -eu
build="$(cd "$1" && pwd)"
seconds=$2
source="$(cd "$(dirname "$0")/.." && pwd)"
status=0
# A WAV header may claim a data chunk of up to 4 GB, which SDL asks for in one allocation
# before it finds the file too short (cheap in the game, slow under the sanitizer); that one
# allocation is allowed, more memory is not. A request too large to be made at all returns
# null as it does in the game (SDL then reports the cue as unplayable), instead of stopping.
# (The cue fuzzer works in a temporary folder: its findings are written there.)
for fuzzer in $(find "$build/tests" -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$fuzzer")
    corpus="$build/fuzz-corpus/$name"
    work="$build/fuzz-findings/$name"
    mkdir -p "$corpus" "$work"
    regressions=$(find "$source/tests" -type d -path "*/fuzz-regressions/$name" | head -n 1)
    echo "== $name"
    if (cd "$work" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 "$fuzzer" -max_total_time="$seconds" \
            -malloc_limit_mb=4100 -print_final_stats=1 "$corpus" $regressions >"$work/log.txt" 2>&1); then
        grep -E '^stat::number_of_executed_units' "$work/log.txt" | sed "s/^stat::/  /"
    else
        status=1
        echo "  FINDING: see $work" >&2
        tail -n 30 "$work/log.txt" >&2
    fi
done
exit $status
