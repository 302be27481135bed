#!/usr/bin/env bash
# Builds the bundle tests, quorva-render and quorva-snapshot (and the plug-in they load) with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs them and the tool
# scripts. Not part of scripts/test.sh: the instrumented framework build takes long.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DQUORVA_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target quorva_bundle_tests quorva-render quorva-snapshot

# Leaks are not checked: JUCE's LV2 host keeps part of its plug-in world until the process ends.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a)
fi
"${runner[@]}" "$build/tests/quorva_bundle_tests"
"$root/tests/render/check_midi_files.py" "$build/quorva-render"
"$root/tests/snapshot/check_snapshot.py" "$build/quorva-snapshot" "$root/tests/bundle/project-with-memories.state"
