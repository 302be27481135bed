#!/usr/bin/env python3
"""Runs quorva-snapshot as a user would: pictures of the right size from every state format,
and every bad input refused with a message, exit status 1 and nothing written."""

import os
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]
fixture = sys.argv[2]
failures = []


def run(*args, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    return subprocess.run([tool, *args], capture_output=True, text=True, env=env, timeout=120)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def check(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    home = os.path.join(work, "home")
    os.mkdir(home)

    with open(fixture, "rb") as f:
        block = f.read()
    plain_xml = os.path.join(work, "plain.xml")
    with open(plain_xml, "wb") as f:
        f.write(block[8:].rstrip(b"\0"))
    other_xml = os.path.join(work, "other.xml")
    with open(other_xml, "w") as f:
        f.write("<SomethingElse/>")
    garbage = os.path.join(work, "garbage.state")
    with open(garbage, "wb") as f:
        f.write(b"VC2!\xff\xff\xff\x7fnot a state")
    large = os.path.join(work, "large.xml")
    with open(large, "w") as f:
        f.write("<StageSequencerState>" + " " * (1 << 20) + "</StageSequencerState>")

    # Pictures: size for the width, from a state block, a plain XML document or no state.
    pictures = [
        ([], (1050, 630)),
        (["--state", fixture, "--stage", "3", "--transpose-step", "2", "--chain-step", "2"], (1050, 630)),
        (["--state", plain_xml, "--width", "750"], (750, 450)),
        (["--state", fixture, "--width", "1800", "--stage", "8"], (1800, 1080)),
        (["--width", "1051"], (1051, 631)),
    ]
    for index, (args, size) in enumerate(pictures):
        out = os.path.join(work, f"picture{index}.png")
        result = run(*args, "--out", out, home=home)
        check(result.returncode == 0, f"{args}: exit {result.returncode}: {result.stderr}")
        check(os.path.isfile(out) and png_size(out) == size,
              f"{args}: picture {png_size(out) if os.path.isfile(out) else 'missing'}, expected {size}")

    # The playing stage shows in the picture.
    stage1, stage3 = os.path.join(work, "stage1.png"), os.path.join(work, "stage3.png")
    run("--state", fixture, "--out", stage1, home=home)
    run("--state", fixture, "--stage", "3", "--out", stage3, home=home)
    with open(stage1, "rb") as a, open(stage3, "rb") as b:
        check(a.read() != b.read(), "stage 1 and stage 3 draw the same picture")

    # The parts the guide's pictures show, named as scripts/guide-pictures.sh names them: each is cut
    # out of the editor.
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "guide-pictures.sh")
    with open(script) as f:
        panels = next(line for line in f if line.startswith("for panel in ")).split(" in ")[1].split(";")[0].split()
    check(len(panels) > 5, f"no panel names found in {script}")
    for panel in panels:
        out = os.path.join(work, f"panel-{panel}.png")
        result = run("--state", fixture, "--width", "1500", "--panel", panel, "--out", out, home=home)
        size = png_size(out) if result.returncode == 0 else None
        check(size is not None and 40 <= size[0] <= 1500 and 40 <= size[1] < 900,
              f"--panel {panel}: exit {result.returncode}, picture {size}, expected a part of the 1500 x 900 editor: {result.stderr}")

    # A panel follows the editor's scale: half the width, half the picture.
    halves = []
    for width in ("750", "1500"):
        out = os.path.join(work, f"stage-{width}.png")
        run("--width", width, "--panel", "stage8", "--out", out, home=home)
        halves.append(png_size(out))
    check(None not in halves and all(abs(2 * a - b) <= 3 for a, b in zip(*halves)),
          f"--panel stage8 at 750 and 1500 wide: {halves}")

    # An existing picture is replaced.
    existing = os.path.join(work, "existing.png")
    with open(existing, "w") as f:
        f.write("old")
    check(run("--out", existing, home=home).returncode == 0 and png_size(existing) == (1050, 630),
          "an existing file is not replaced by the picture")

    # The editor writes none of the user's files (the desktop libraries may keep caches of their own).
    written = [os.path.join(root, name) for root, folders, files in os.walk(home) for name in folders + files]
    ours = [path for path in written if "marrowton" in path.lower() or "quorva" in path.lower()
            or path.endswith("UI Settings.xml")]
    check(ours == [], f"the editor wrote into the home folder: {ours}")

    # Bad input: a message, exit 1, nothing written.
    folder = os.path.join(work, "folder")
    os.mkdir(folder)
    out = os.path.join(work, "refused.png")
    refused = [
        [],
        ["--out"],
        ["--out", ""],
        ["--out", folder],
        ["--out", os.path.join(work, "no-such-folder", "x.png")],
        ["--out", "/dev/null"],
        ["--out", out, "--state", os.path.join(work, "missing.state")],
        ["--out", out, "--state", folder],
        ["--out", out, "--state", other_xml],
        ["--out", out, "--state", garbage],
        ["--out", out, "--state", large],
        ["--out", out, "--state", ""],
        ["--out", out, "--width", "749"],
        ["--out", out, "--width", "1801"],
        ["--out", out, "--width", "1e3"],
        ["--out", out, "--width", "0x400"],
        ["--out", out, "--width", " 900"],
        ["--out", out, "--width", "900.0"],
        ["--out", out, "--stage", "0"],
        ["--out", out, "--stage", "9"],
        ["--out", out, "--stage", "+3"],
        ["--out", out, "--stage", "-1"],
        ["--out", out, "--transpose-step", "9"],
        ["--out", out, "--chain-step", "x"],
        ["--out", out, "--chain-step"],
        ["--out", out, "--colour", "red"],
        ["--out", out, "--panel", "nowhere"],
        ["--out", out, "--panel", ""],
        ["--out", out, "--panel"],
    ]
    for args in refused:
        result = run(*args, home=home)
        check(result.returncode == 1, f"{args}: exit {result.returncode}, expected 1")
        check(result.stderr.startswith("quorva-snapshot: ") and len(result.stderr.strip()) > 20,
              f"{args}: no message: {result.stderr!r}")
        check(not os.path.exists(out), f"{args}: a picture was written")
    check(os.listdir(folder) == [], "the folder given as --out was changed")

    result = run("--help", home=home)
    check(result.returncode == 0 and "--out FILE" in result.stdout, "--help shows no usage")

for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
