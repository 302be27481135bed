#!/usr/bin/python3
"""Renders patterns with quorva-render and reads its MIDI files back with mido, a reader that
shares no code with the writer. Every event of the printed listing must be in the file, in the
same order and with the same bytes, at the tick its absolute sample gives (960 per quarter note,
rounded), and the printed bar.beat.tick must be that tick too.

Usage: check_midi_files.py PATH_TO_QUORVA_RENDER"""

import math
import re
import subprocess
import sys
import tempfile
from fractions import Fraction
from pathlib import Path

import mido

TICKS_PER_QUARTER = 960

# tempo, sample rate, block size, bars, parameter settings
RENDERS = [
    ("120", "48000", "512", 2, []),
    ("93.7", "44100", "333", 2, ["global_rate=1/8", "stage2_slide=on", "stage2_pitch=67", "stage4_slide=on",
                                 "stage4_pitch=55", "stage5_ratchet=3", "stage6_tie=on", "stage7_slide=on",
                                 "stage7_pitch=72", "stage8_gate=0.95"]),
    ("171.5", "96000", "7", 1, ["global_rate=1/16T", "stage3_slide=on", "stage3_pitch=48", "stage8_tie=on"]),
    ("133", "48000", "256", 2, ["global_channel=7", "global_swing=62", "global_humanize=15", "stage2_slide=on",
                                "stage2_pitch=64", "stage4_ratchet=3"]),
]

LINE = re.compile(r"^(\d+)\.(\d+)\.(\d{3}) +(\d+)  (.*)$")
NOTE_ON = re.compile(r"^note-on \S+ \((\d+)\) vel (\d+)(?: ch (\d+))?$")
NOTE_OFF = re.compile(r"^note-off \S+ \((\d+)\)(?: ch (\d+))?$")
PITCH_BEND = re.compile(r"^pitch-bend (\d+)(?: ch (\d+))?$")


def tick_choices(sample, tempo, rate):
    """The tick of a sample, exactly; both neighbours when it lies half-way."""
    exact = Fraction(sample) * Fraction(tempo) * TICKS_PER_QUARTER / (60 * Fraction(rate))
    low = math.floor(exact)
    if exact - low == Fraction(1, 2):
        return {low, low + 1}
    return {low + 1 if exact - low > Fraction(1, 2) else low}


def parse_listing(text):
    """(sample, printed bar.beat.tick, message as (kind, channel, number, value)) per event."""
    events = []
    for line in text.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        bar, beat, tick, sample, description = match.groups()
        if m := NOTE_ON.match(description):
            message = ("note_on", int(m.group(3) or 1), int(m.group(1)), int(m.group(2)))
        elif m := NOTE_OFF.match(description):
            message = ("note_off", int(m.group(2) or 1), int(m.group(1)), None)
        elif m := PITCH_BEND.match(description):
            message = ("pitchwheel", int(m.group(2) or 1), None, int(m.group(1)))
        else:
            raise AssertionError(f"unexpected event in the listing: {line}")
        events.append((int(sample), (int(bar), int(beat), int(tick)), message))
    return events


def from_file(message):
    """A mido channel message in the listing's terms."""
    channel = message.channel + 1
    if message.type == "note_on" and message.velocity > 0:
        return ("note_on", channel, message.note, message.velocity)
    if message.type in ("note_off", "note_on"):
        return ("note_off", channel, message.note, None)
    if message.type == "pitchwheel":
        return ("pitchwheel", channel, None, message.pitch + 8192)
    return (message.type, channel, None, None)


def check_render(tool, workdir, tempo, rate, block, bars, settings):
    failures = []
    name = f"{tempo} bpm, {rate} Hz, blocks of {block}"
    midi_path = Path(workdir) / "render.mid"
    args = [tool, "--tempo", tempo, "--sample-rate", rate, "--block-size", block, "--bars", str(bars),
            "--out", str(midi_path)]
    for setting in settings:
        args += ["--set", setting]

    run = subprocess.run(args, cwd=workdir, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        return [f"{name}: quorva-render exited {run.returncode}: {run.stderr}"]

    listed = parse_listing(run.stdout)
    if not listed:
        return [f"{name}: the listing holds no events"]

    channel = next((int(s.split("=")[1]) for s in settings if s.startswith("global_channel=")), 1)
    if any(message[1] != channel for _, _, message in listed):
        failures.append(f"{name}: the listing holds events off channel {channel}")

    samples = [sample for sample, _, _ in listed]
    if not (any(s % int(block) == 0 for s in samples) and any(s % int(block) != 0 for s in samples)
            and len(samples) != len(set(samples))):
        failures.append(f"{name}: the render lacks events at block starts, inside blocks or at one sample")

    # The render ends as a host stopping at the end of the last bar: its stop events come last.
    end_sample = math.floor(float(rate) * 60.0 / float(tempo) * 4 * bars + 0.5)
    if samples[-1] != end_sample:
        failures.append(f"{name}: the last event is at sample {samples[-1]}, not at the end {end_sample}")

    midi = mido.MidiFile(str(midi_path))
    if midi.ticks_per_beat != TICKS_PER_QUARTER or len(midi.tracks) != 1:
        return failures + [f"{name}: {midi.ticks_per_beat} ticks per quarter note, {len(midi.tracks)} tracks"]

    tick = 0
    in_file, metas = [], []
    for message in midi.tracks[0]:
        tick += message.time
        (metas if message.is_meta else in_file).append((tick, message))

    time_signatures = [(t, m) for t, m in metas if m.type == "time_signature"]
    tempos = [(t, m) for t, m in metas if m.type == "set_tempo"]
    if len(time_signatures) != 1 or time_signatures[0][0] != 0 or \
            (time_signatures[0][1].numerator, time_signatures[0][1].denominator,
             time_signatures[0][1].clocks_per_click, time_signatures[0][1].notated_32nd_notes_per_beat) != (4, 4, 24, 8):
        failures.append(f"{name}: time signature {time_signatures}, expected 4/4, 24 clocks, 8 32nds at tick 0")
    if len(tempos) != 1 or tempos[0][0] != 0 or tempos[0][1].tempo != round(60e6 / float(tempo)):
        failures.append(f"{name}: tempo {tempos}, expected {round(60e6 / float(tempo))} us per quarter at tick 0")

    end_ticks = tick_choices(end_sample, tempo, rate)
    if metas[-1][1].type != "end_of_track" or metas[-1][0] not in end_ticks or in_file[-1][0] > metas[-1][0] \
            or midi.tracks[0][-1].type != "end_of_track":
        failures.append(f"{name}: the track ends with {metas[-1]}, expected its end at tick {sorted(end_ticks)}")

    if len(in_file) != len(listed):
        failures.append(f"{name}: {len(in_file)} channel events in the file, {len(listed)} in the listing")

    for index, ((sample, printed, message), (file_tick, file_message)) in enumerate(zip(listed, in_file)):
        ticks = tick_choices(sample, tempo, rate)
        if file_tick not in ticks:
            failures.append(f"{name}: event {index} ({message}, sample {sample}) at tick {file_tick}, expected {sorted(ticks)}")
        if from_file(file_message) != message:
            failures.append(f"{name}: event {index} is {file_message} in the file, {message} in the listing")
        expected_positions = {(t // TICKS_PER_QUARTER // 4 + 1, t // TICKS_PER_QUARTER % 4 + 1, t % TICKS_PER_QUARTER)
                              for t in ticks}
        if printed not in expected_positions:
            failures.append(f"{name}: event {index} printed at {printed}, expected {sorted(expected_positions)}")

    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2

    tool = str(Path(sys.argv[1]).resolve())
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for render in RENDERS:
            failures += check_render(tool, workdir, *render)

    for failure in failures[:50]:
        print(failure)
    print(f"{len(RENDERS)} renders checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
