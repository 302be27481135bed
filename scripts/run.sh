#!/usr/bin/env bash
# Sets up, builds the VST3 module, the LV2 bundle and quorva-render (Release, in build/), installs
# the module into ~/.vst3 and the bundle into ~/.lv2, and renders the default pattern. Extra
# arguments go to quorva-render.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target QuorvaSeq_VST3 QuorvaSeq_LV2 quorva-render

install_bundle() {
    local bundle="$1" folder="$2"
    local installed="$folder/$(basename "$bundle")"
    mkdir -p "$folder"
    rm -rf "$installed"
    cp -R "$bundle" "$installed"
    echo "installed $installed"
}

install_bundle "build/QuorvaSeq_artefacts/Release/VST3/QUORVA SEQ.vst3" "$HOME/.vst3"
install_bundle "build/QuorvaSeq_artefacts/Release/LV2/QUORVA SEQ.lv2" "$HOME/.lv2"

build/quorva-render --bundle "$HOME/.vst3/QUORVA SEQ.vst3" "$@"
