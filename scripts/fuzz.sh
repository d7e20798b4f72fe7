#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan into build-fuzz/ and runs each one.
#   scripts/fuzz.sh           short pass, 20,000 runs per target (what CI runs)
#   scripts/fuzz.sh nightly   10,000,000 runs per target, in QV_FUZZ_JOBS parallel processes
#                             (default: all cores)
#   scripts/fuzz.sh <runs>    that many runs per target (QV_FUZZ_JOBS processes, default 1)
# Every *_fuzzer target of the build is run: the corpus grows in build-fuzz/corpus/<name>/, the
# committed seeds come from <fuzz folder>/seeds/<name>/, a dictionary from <fuzz folder>/<name>.dict
# and extra libFuzzer flags (one a line) from <fuzz folder>/<name>.options. A crash, leak,
# time-out or memory blow-up leaves its input in build-fuzz/crashes/<name>/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
qv_install_deps

mode=${1:-short}
jobs=${QV_FUZZ_JOBS:-1}
case "$mode" in
short) runs=20000 ;;
nightly)
    runs=10000000
    jobs=${QV_FUZZ_JOBS:-$(nproc)}
    ;;
'' | *[!0-9]*)
    echo "usage: scripts/fuzz.sh [short|nightly|<runs>]" >&2
    exit 2
    ;;
*) runs=$mode ;;
esac

build="build-fuzz"
echo "== fuzz build ($build)"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_FUZZ=ON -DBUILD_TESTING=OFF -DQV_BUILD_BENCH=OFF "-DQV_SANITIZE=address;undefined" >/dev/null
# The fuzzers are the executables the build links under a name ending in _fuzzer.
mapfile -t programs < <(ninja -C "$build" -t targets all \
    | sed -n 's/^\([^:]*_fuzzer\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort -u)
if [ "${#programs[@]}" -eq 0 ]; then
    echo "no *_fuzzer targets in $build" >&2
    exit 1
fi
targets=()
for program in "${programs[@]}"; do
    targets+=("$(basename "$program")")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Files committed beside a fuzzer's sources, found by the target's name.
source_file() {
    find . -path './build*' -prune -o -path ./.git -prune -o -path "*/fuzz/$1" -print | head -n 1
}

# A small quarantine keeps each process near 150 MB instead of 600 MB, which matters with
# one process per core.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QUORVEL_LAN_BROADCAST=127.255.255.255

echo "== fuzzing: $runs runs per target, $jobs process(es)"
failed=()
for program in "${programs[@]}"; do
    name=$(basename "$program")
    exe=$build/$program
    corpus=$build/corpus/$name
    crashes=$build/crashes/$name
    log=$build/logs/$name.log
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    args=(-runs="$runs" -timeout=25 -artifact_prefix="$crashes/")
    [ "$jobs" -gt 1 ] && args+=(-fork="$jobs")
    dict=$(source_file "$name.dict")
    [ -n "$dict" ] && args+=(-dict="$dict")
    options=$(source_file "$name.options")
    [ -n "$options" ] && mapfile -t -O "${#args[@]}" args < <(grep -v '^\s*\(#\|$\)' "$options")
    # New inputs go to the first folder only; the seeds stay as committed.
    args+=("$corpus")
    seeds=$(source_file "seeds/$name")
    [ -n "$seeds" ] && args+=("$seeds")

    start=$SECONDS
    if "$exe" "${args[@]}" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        failed+=("$name")
    fi
    done_runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p; s/^INFO: fuzzed for \([0-9]*\) iterations.*/\1/p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
    printf '%-24s %-6s %10s runs %6ss  %s  corpus %s\n' "$name" "$status" "${done_runs:-?}" \
        "$((SECONDS - start))" "${cov:-cov: ?}" "$(find "$corpus" -type f | wc -l)"
    if [ "$status" = FAILED ]; then
        grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 20 | sed 's/^/    /'
        echo "    log: $log"
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
