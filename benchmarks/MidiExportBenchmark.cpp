#include "editor/actions/MidiExport.h"
#include "support/BusyPattern.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>

// What the editor waits for when EXPORT MIDI is clicked or dragged: the busy pattern's state
// copied into a processor of its own, played for the bar count and written as a MIDI file. The
// first argument is the bar count, the second the tempo the host reports; the slowest tempo a
// clip takes (below 3.58 bpm the file cannot hold it) makes the most blocks to play.
static void midiExportBusyPattern (benchmark::State& state)
{
    quorva::test::TestHost host;
    quorva::test::setUpBusyPattern (host.processor);
    host.playHead.playing = false;
    host.playHead.bpm = (double) state.range (1);
    host.processBlock (512);

    for (auto _ : state)
        benchmark::DoNotOptimize (quorva::midiExport::renderMidiFile (host.processor, (int) state.range (0)).getSize());
}

BENCHMARK (midiExportBusyPattern)->Args ({ 4, 120 })->Args ({ 32, 120 })->Args ({ 32, 1 })->Unit (benchmark::kMillisecond);
