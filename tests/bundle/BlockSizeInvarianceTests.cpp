// The notes the built module plays must not depend on how the host cuts time into blocks.

#include "BundleTestSupport.h"

#include "processor/ClockMath.h"
#include "processor/StageSequencerAudioProcessor.h"

#include <tuple>

namespace quorva::test
{
namespace
{
/** A project whose pattern uses everything that decides when and what a note plays: every
    ratchet count, several pulse counts, ties and a tie-ahead, slides, conditions, accumulators,
    a skipped stage, a rest, accents, scale quantize and the transpose sequencer, played through
    a chain of two memories with repeats. Every stage sounds for sure, so no draw decides. */
juce::MemoryBlock busyProject (int rate)
{
    StageSequencerAudioProcessor author;
    author.setGlobalValue (1, rate);
    author.setGlobalValue (2, 8);

    struct StageSetup { int pitch, pulses, ratchet; double gate; int condition, accAmount, accCycles; bool tie, slide, skip, on, accent; };
    const StageSetup stages[8] {
        { 48, 1, 1, 0.5,  0,  2, 3, false, false, false, true,  true },
        { 55, 2, 2, 0.9,  0,  0, 4, false, true,  false, true,  false },
        { 60, 1, 3, 0.3,  3,  0, 4, false, true,  false, true,  false },   // "2:4"
        { 62, 3, 4, 0.75, 0, -1, 4, false, false, false, true,  true },
        { 65, 1, 1, 1.0,  0,  0, 4, false, false, false, true,  false },   // held by the tie ahead
        { 67, 2, 2, 0.5,  0,  0, 4, true,  false, false, true,  false },
        { 70, 1, 4, 0.6,  1,  3, 2, false, true,  true,  true,  false },   // "1:2", skipped
        { 72, 1, 1, 0.6,  1,  0, 4, false, false, false, false, false },   // a rest
    };

    for (int s = 0; s < 8; ++s)
    {
        const auto& stage = stages[s];
        author.setStageValue (s, 0, stage.pitch);
        author.setStageValue (s, 1, stage.pulses);
        author.setStageValue (s, 2, 1.0);
        author.setStageValue (s, 3, stage.gate);
        author.setStageValue (s, 4, stage.ratchet);
        author.setStageValue (s, 6, stage.condition);
        author.setStageValue (s, 7, stage.accAmount);
        author.setStageValue (s, 8, stage.accCycles);
        author.setStageToggle (s, 0, stage.on);
        author.setStageToggle (s, 1, stage.accent);
        author.setStageToggle (s, 2, stage.tie);
        author.setStageToggle (s, 3, stage.slide);
        author.setStageToggle (s, 4, stage.skip);
    }

    author.setGlobalValue (5, 1);   // scale quantize, D Dorian
    author.setGlobalValue (6, 2);
    author.setGlobalValue (7, 5);
    author.setGlobalValue (10, 3);
    author.setGlobalValue (11, 0);  // transpose steps of a quarter note
    const int transpose[3] { 0, 5, -3 };
    for (int step = 0; step < 3; ++step)
        author.setTransposeStep (step, transpose[step]);

    author.storeMemory (0);
    author.setGlobalValue (1, rate == 7 ? 2 : 7);   // the second memory runs at another rate
    author.setGlobalValue (0, 2);                   // and Ping-Pong
    author.setStageValue (0, 0, 43);
    author.storeMemory (1);

    author.setChainStepMemory (0, 1);
    author.setChainStepRepeats (0, 2);
    author.setChainStepMemory (1, 2);
    author.setGlobalValue (12, 1);

    juce::MemoryBlock project;
    author.getStateInformation (project);
    return project;
}

using Note = std::tuple<juce::int64, bool, int, int>;   // absolute sample, on, note, velocity

std::vector<Note> notesOf (const std::vector<hosting::MidiEvent>& events)
{
    std::vector<Note> notes;

    for (const auto& event : events)
        if (event.message.isNoteOnOrOff())
            notes.emplace_back (event.sample, event.message.isNoteOn(), event.message.getNoteNumber(),
                                event.message.isNoteOn() ? event.message.getVelocity() : 0);

    return notes;
}
} // namespace

TEST_F (BundleTest, EveryNoteSoundsAtItsOwnSampleWhateverTheBlockSize)
{
    struct Setting { double sampleRate, bpm; int rate; };
    const Setting settings[] {
        { 44100.0, 40.0, 7 },   { 48000.0, 300.0, 3 },  { 96000.0, 120.0, 2 },  { 44100.0, 133.0, 1 },
        { 48000.0, 97.0, 6 },   { 96000.0, 300.0, 0 },  { 44100.0, 250.0, 4 },  { 48000.0, 60.0, 11 },
        { 96000.0, 175.0, 5 },  { 44100.0, 300.0, 8 },  { 48000.0, 210.0, 9 },  { 96000.0, 240.0, 10 },
        { 48000.0, 300.0, 7 },
    };

    for (const auto& setting : settings)
    {
        const auto project = busyProject (setting.rate);
        const double pulseSamples = setting.sampleRate * 60.0 / setting.bpm * rateToQuarterNotes (setting.rate);
        const auto length = (juce::int64) std::max (40.0 * pulseSamples, setting.sampleRate * 2.0);
        std::vector<Note> reference;

        // Blocks of one sample hold at most one trigger point each: the reference.
        for (const int blockSize : { 1, 7, 64, 333, 512, 4096, 8192 })
        {
            SCOPED_TRACE (juce::String (setting.sampleRate) + " Hz, " + juce::String (setting.bpm) + " bpm, rate "
                          + juce::String (setting.rate) + ", blocks of " + juce::String (blockSize));

            host.transport.playing = false;
            host.processBlock (host.getBlockSize());
            host.setPluginState (project);
            host.prepare (setting.sampleRate, blockSize);
            host.transport = {};
            host.transport.bpm = setting.bpm;

            auto events = host.play (length);
            host.transport.playing = false;
            const auto stopped = host.processBlock (blockSize);
            for (const auto& event : stopped)
                events.push_back ({ length + event.sample, event.message });

            expectNotesBalanced (events);
            const auto notes = notesOf (events);

            if (blockSize == 1)
            {
                reference = notes;
                ASSERT_GT (reference.size(), 40u);
                continue;
            }

            ASSERT_EQ (notes.size(), reference.size());

            for (size_t i = 0; i < notes.size(); ++i)
                ASSERT_EQ (notes[i], reference[i]) << "event " << i << " at sample " << std::get<0> (notes[i])
                                                   << " (reference " << std::get<0> (reference[i]) << ")";
        }
    }
}
} // namespace quorva::test
