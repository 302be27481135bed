#!/usr/bin/env bash
# Draws the pictures of the user guide (docs/guide/*.png): the editor with a demonstration pattern,
# and each of its parts on its own, cut out by quorva-snapshot's --panel where the editor's layout
# puts that part. Run it again whenever the editor changes.
#
#   scripts/guide-pictures.sh [BUILD_FOLDER]    (default build/, configured there when it is not yet)
#
# Builds quorva-render, quorva-snapshot and the VST3 module there first (quorva-render plays the
# module to make the demonstration state). A part quorva-snapshot cannot cut out (the layout
# changed) is reported and leaves its old picture alone; the script then ends with exit status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
pictures=docs/guide
overview_width=1500     # the whole editor
panel_width=1800        # its parts, at the largest size the editor takes

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j2 --target quorva-render quorva-snapshot QuorvaSeq_VST3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The demonstration: a pattern in C natural minor with an accent, a ratchet, a slide, a tie, a
# condition, an accumulator and a skipped stage; a transpose progression; swing and humanize on
# MIDI channel 2; a song form of two memories in the chain (M1 three times, then M5); and the own
# clock at 100 bpm with the keys transposing.
settings=(
    --set global_length=8 --set global_rate=1/16 --set global_swing=58 --set global_humanize=8
    --set global_channel=2 --set scale_on=on --set scale_root=C --set scale_type="Natural Minor"
    --set stage1_pitch=48 --set stage1_acc=on --set stage1_probability=1
    --set stage2_pitch=55 --set stage2_probability=0.6
    --set stage3_pitch=51 --set stage3_ratchet=3
    --set stage4_pitch=58 --set stage4_slide=on --set stage4_gate=0.3
    --set stage5_pitch=60 --set stage5_acc=on --set stage5_acc_amount=2 --set stage5_acc_cycles=3
    --set stage6_pitch=53 --set stage6_tie=on --set stage6_pulses=2
    --set stage7_pitch=55 --set stage7_condition=1:2
    --set stage8_skip=on
    --set transpose_length=4 --set transpose_rate="1 Bar" --set transpose_step2=5 --set transpose_step3=3 --set transpose_step4=-2
    --set chain_on=on --set chain_step1_memory=M1 --set chain_step1_repeats=3
    --set chain_step2_memory=M5 --set chain_step2_repeats=1
    --set play_clock=Own --set play_tempo=100 --set play_keys=Transpose
)

"$build/quorva-render" --state tests/bundle/project-with-memories.state "${settings[@]}" \
    --bars 1 --save-state "$work/demo.state" > /dev/null

mkdir -p "$pictures"
missing=()

draw() {
    local name="$1"
    shift
    if ! "$build/quorva-snapshot" --state "$work/demo.state" \
            --stage 3 --transpose-step 2 --chain-step 1 "$@" --out "$work/$name.png"; then
        missing+=("$name")
        return
    fi
    mv "$work/$name.png" "$pictures/$name.png"
}

draw editor --width "$overview_width"
for panel in header export global scale pitch-range play transpose memory stages stage3; do
    draw "$panel" --width "$panel_width" --panel "$panel"
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "not drawn (kept as they were): ${missing[*]}" >&2
    exit 1
fi
