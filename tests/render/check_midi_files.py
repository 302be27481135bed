#!/usr/bin/python3
"""Renders patterns with quorva-render and reads its MIDI files back with mido, a reader that
shares no code with the writer. Every event of the printed listing must be in the file, in the
same order and with the same bytes, at the tick its absolute sample gives (960 per quarter note,
rounded), and the printed bar.beat.tick must be that tick too.

With --same-as, renders the saved state at the tempo and bar count, with the tool's other
defaults, checks that render as above and that FILE holds the same bytes as its MIDI file (the
editor's MIDI export must write what quorva-render writes).

Usage: check_midi_files.py PATH_TO_QUORVA_RENDER
       check_midi_files.py PATH_TO_QUORVA_RENDER --same-as FILE --state STATE --tempo BPM --bars N"""

import argparse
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

HEADER = re.compile(r" at (\S+) bpm, (\S+) Hz, blocks of (\d+) samples$", re.MULTILINE)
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
    """One render of the table: the checks of check_listed_render, and that it has what can go
    wrong and ends with the stop at the end of the last bar."""
    args = ["--tempo", tempo, "--sample-rate", rate, "--block-size", block, "--bars", str(bars)]
    for setting in settings:
        args += ["--set", setting]

    channel = next((int(s.split("=")[1]) for s in settings if s.startswith("global_channel=")), 1)
    failures, listed, _ = check_listed_render(tool, workdir, args, channel)
    if not listed:
        return failures

    name = f"{tempo} bpm, {rate} Hz, blocks of {block}"
    samples = [sample for sample, _, _ in listed]
    if not (any(s % int(block) == 0 for s in samples) and any(s % int(block) != 0 for s in samples)
            and len(samples) != len(set(samples))):
        failures.append(f"{name}: the render lacks events at block starts, inside blocks or at one sample")

    # The render ends as a host stopping at the end of the last bar: its stop events come last.
    end_sample = math.floor(float(rate) * 60.0 / float(tempo) * 4 * bars + 0.5)
    if samples[-1] != end_sample:
        failures.append(f"{name}: the last event is at sample {samples[-1]}, not at the end {end_sample}")

    return failures


def check_listed_render(tool, workdir, args, channel=None):
    """Runs the tool with the arguments and reads its MIDI file back: (failures, listed events,
    path of the file). The tempo, rate and block size are those its listing's header names."""
    midi_path = Path(workdir) / "render.mid"
    run = subprocess.run([tool, *args, "--out", str(midi_path)], cwd=workdir, capture_output=True, text=True, timeout=300)
    header = HEADER.search(run.stdout)
    if run.returncode != 0 or not header:
        return [f"{' '.join(args)}: quorva-render exited {run.returncode}: {run.stderr}"], [], midi_path

    tempo, rate, block = header.groups()
    bars = int(args[args.index("--bars") + 1])
    name = f"{tempo} bpm, {rate} Hz, blocks of {block}"
    failures = []

    listed = parse_listing(run.stdout)
    if not listed:
        return [f"{name}: the listing holds no events"], [], midi_path

    if channel is not None and any(message[1] != channel for _, _, message in listed):
        failures.append(f"{name}: the listing holds events off channel {channel}")

    end_sample = math.floor(float(rate) * 60.0 / float(tempo) * 4 * bars + 0.5)
    midi = mido.MidiFile(str(midi_path))
    if midi.ticks_per_beat != TICKS_PER_QUARTER or len(midi.tracks) != 1:
        return failures + [f"{name}: {midi.ticks_per_beat} ticks per quarter note, {len(midi.tracks)} tracks"], listed, midi_path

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

    return failures, listed, midi_path


def check_same_as(tool, workdir, exported, state, tempo, bars):
    failures, _, midi_path = check_listed_render(tool, workdir, ["--state", state, "--tempo", tempo, "--bars", bars])
    if not failures and Path(exported).read_bytes() != midi_path.read_bytes():
        failures.append(f"{exported} differs from quorva-render's file for the same state, {tempo} bpm and {bars} bars")
    return failures


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("tool")
    parser.add_argument("--same-as")
    parser.add_argument("--state")
    parser.add_argument("--tempo")
    parser.add_argument("--bars")
    options = parser.parse_args()

    if options.same_as and not (options.state and options.tempo and options.bars):
        parser.error("--same-as needs --state, --tempo and --bars")

    tool = str(Path(options.tool).resolve())
    with tempfile.TemporaryDirectory() as workdir:
        if options.same_as:
            failures = check_same_as(tool, workdir, str(Path(options.same_as).resolve()),
                                     str(Path(options.state).resolve()), options.tempo, options.bars)
            checked = "1 export"
        else:
            failures = []
            for render in RENDERS:
                failures += check_render(tool, workdir, *render)
            checked = f"{len(RENDERS)} renders"

    for failure in failures[:50]:
        print(failure)
    print(f"{checked} checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
