#!/usr/bin/env bash
# Builds the stress tests with clang and ThreadSanitizer (own build directory) and runs them;
# any report fails the run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
flags="-fsanitize=thread -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DQUORVA_BUILD_HOSTING=OFF -DQUORVA_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j2 --target quorva_stress_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" "$build/tests/quorva_stress_tests"
