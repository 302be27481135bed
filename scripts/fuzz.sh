#!/usr/bin/env bash
# Builds the state fuzzer with clang (own build directory) and runs it for a bounded time on a
# copy of the seed corpus. Exits non-zero when the fuzzer finds a crash, a hang or a broken
# invariant; the failing input is left in build-fuzz/.
#   FUZZ_SECONDS   run time (default 60)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVA_BUILD_HOSTING=OFF -DQUORVA_BUILD_BENCHMARKS=OFF \
    -DQUORVA_BUILD_FUZZERS=ON > /dev/null
cmake --build "$build" -j2 --target quorva_state_fuzzer

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$corpus"/

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# No allocation stacks kept: recording one per allocation costs a sixth of the run. A finding is
# left as an input file; run the fuzzer on it alone to see the full stacks.
export ASAN_OPTIONS="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
"$build/tests/fuzz/quorva_state_fuzzer" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$build/" -print_final_stats=1 \
    "$corpus"
