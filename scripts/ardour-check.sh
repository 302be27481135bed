#!/usr/bin/env bash
# Loads the built LV2 bundle into Ardour 7 (Debian's `ardour` package) without a display and
# records what it plays: Ardour's Lua session tool makes a session on its dummy audio backend,
# puts QUORVA SEQ on a MIDI track, records that track's MIDI output on a second track for a few
# seconds of transport at 120 bpm, and this script checks the recorded notes of the default
# pattern (sixteenths of note 60 at velocity 100, gates of three quarters).
#
# With --preset the plug-in's state first goes through one of Ardour's own LV2 presets, saved
# and loaded back from Ardour's preset list as its preset menu does: Ardour must not hang, and
# the plug-in must play the default pattern afterwards. (Ardour 7.3 hangs on the same round trip
# with a VST3 preset of any plug-in built on JUCE 7.0.5; the README says so.)
#
# Ardour runs with a home of its own in a temporary folder: it reads neither the user's Ardour
# settings nor the user's installed plug-ins. A developer's check, not part of scripts/test.sh.
#
#   scripts/ardour-check.sh [--preset] [SECONDS]      (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=""
if [ "${1:-}" = "--preset" ]; then
    preset="preset"
    shift
fi
seconds="${1:-4}"
bundle="build/QuorvaSeq_artefacts/Release/LV2/QUORVA SEQ.lv2"

if ! command -v ardour7-lua >/dev/null; then
    echo "ardour-check: needs Ardour 7's ardour7-lua (apt-get install ardour)" >&2
    exit 1
fi
if [ ! -f "$bundle/manifest.ttl" ]; then
    echo "ardour-check: no LV2 bundle; build it with: cmake --build build --target QuorvaSeq_LV2" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home/.lv2" "$home/.config/ardour7"
cp -R "$bundle" "$home/.lv2/"

# Release builds of Ardour hide the dummy backend unless the settings show it.
cat > "$home/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

uri="$(tr '\n' ' ' < "$bundle/manifest.ttl" | sed -n 's/.*<\([^>]*\)>[[:space:]]*a lv2:Plugin.*/\1/p')"
version="$(dpkg-query -W -f='${Version}' ardour 2>/dev/null || echo unknown)"

env -u LV2_PATH HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" LV2_PATH="$home/.lv2:/usr/lib/lv2" \
    timeout 300 ardour7-lua "$(pwd)/scripts/ardour-record.lua" "$uri" "$work/session" "$seconds" $preset \
    > "$work/log" 2>&1 || true

if [ -n "$preset" ]; then
    if ! grep -q '^preset loaded ' "$work/log"; then
        echo "ardour-check: Ardour $version did not load the plug-in's preset (a hang ends after 300 s):" >&2
        cat "$work/log" >&2
        exit 1
    fi
    grep '^preset ' "$work/log"
fi

if grep -q '^FAIL' "$work/log" || ! grep -q '^notes ' "$work/log"; then
    echo "ardour-check: Ardour $version did not record the plug-in:" >&2
    cat "$work/log" >&2
    exit 1
fi

# Ardour places notes by its rounded song position (1920 ticks per quarter note): compare the
# count, pitches, velocities, gates and spacing, not absolute samples.
awk -v version="$version" -v uri="$uri" '
    /^plugin / { name = substr ($0, 8) }
    /^rolled to sample / { rolled = $4 + 0 }
    /^note / { n++; pitch[$2]++; velocity[$3]++; start[n] = $4; gate[n] = $5 }
    END {
        # The stop cuts the last note short: its gate is not compared.
        for (i = 1; i < n; i++) {
            if (i == 1 || gate[i] < gateMin) gateMin = gate[i]
            if (i == 1 || gate[i] > gateMax) gateMax = gate[i]
            if (i > 1) {
                step = start[i] - start[i - 1]
                if (i == 2 || step < stepMin) stepMin = step
                if (i == 2 || step > stepMax) stepMax = step
            }
        }
        expected = int ((rolled + 5999) / 6000)   # sixteenths at 120 bpm, 48 kHz
        printf "Ardour %s loaded \"%s\" (%s)\n", version, name, uri
        printf "rolled %d samples at 120 bpm: %d notes recorded, %d sixteenths rolled\n", rolled, n, expected
        for (p in pitch) printf "  note %s: %d\n", p, pitch[p]
        for (v in velocity) printf "  velocity %s: %d\n", v, velocity[v]
        printf "  spacing %d..%d ticks (a sixteenth is 480), gates %d..%d ticks (three quarters of it: 360)\n", \
               stepMin, stepMax, gateMin, gateMax
        ok = n > 2 && n >= expected - 2 && n <= expected && pitch[60] == n && velocity[100] == n \
             && stepMin >= 478 && stepMax <= 482 && gateMin >= 355 && gateMax <= 365
        print (ok ? "result: OK" : "result: FAILED")
        exit (ok ? 0 : 1)
    }' "$work/log"
