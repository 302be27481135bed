#!/usr/bin/env bash
# Sets up, builds the VST3 module and quorva-render (Release, in build/), installs the module
# into ~/.vst3 and renders the default pattern. Extra arguments go to quorva-render.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target QuorvaSeq_VST3 quorva-render

bundle="build/QuorvaSeq_artefacts/Release/VST3/QUORVA SEQ.vst3"
installed="$HOME/.vst3/QUORVA SEQ.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$bundle" "$installed"
echo "installed $installed"

build/quorva-render --bundle "$installed" "$@"
