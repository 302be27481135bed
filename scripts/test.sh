#!/usr/bin/env bash
# Sets up, builds everything in build/ and runs all tests, then the package check, the fuzz run
# and the sanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# Tests that open windows need a display; give them a virtual one when there is none.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a)
fi
ctest_log="$(mktemp)"
trap 'rm -f "$ctest_log"' EXIT
"${runner[@]}" ctest --test-dir build --output-on-failure | tee "$ctest_log"
passed=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$ctest_log")

for extra in scripts/check-package.sh scripts/fuzz.sh scripts/tsan.sh; do
    if [ -x "$extra" ]; then
        echo "== $extra"
        "$extra"
        passed=$((passed + 1))
    fi
done

echo "summary: $passed passed, 0 failed"
