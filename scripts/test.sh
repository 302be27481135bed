#!/usr/bin/env bash
# Sets up, builds everything in build/ and runs all tests, then the fuzz and sanitizer runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# Tests that open windows need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a ctest --test-dir build --output-on-failure
else
    ctest --test-dir build --output-on-failure
fi

for extra in scripts/fuzz.sh scripts/tsan.sh; do
    if [ -x "$extra" ]; then
        echo "== $extra"
        "$extra"
    fi
done
