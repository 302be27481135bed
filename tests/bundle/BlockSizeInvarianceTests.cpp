// The notes the built module plays must not depend on how the host cuts time into blocks.

#include "BundleTestSupport.h"

#include <algorithm>
#include <tuple>

namespace quorva::test
{
namespace
{
/** One stage of a pattern element, as the state document writes it. */
struct StageSetup
{
    int pitch, pulses, ratchet;
    double gate;
    int condition, accAmount, accCycles;
    bool tie, slide, skip, on, accent;
};

/** A pattern that uses everything that decides when and what a note plays: every ratchet count,
    several pulse counts, ties and a tie-ahead, slides, conditions, accumulators, a skipped stage,
    a rest and accents. Every stage sounds for sure, so no draw decides. */
const StageSetup busyStages[8] {
    { 48, 1, 1, 0.5,  0,  2, 3, false, false, false, true,  true },
    { 55, 2, 2, 0.9,  0,  0, 4, false, true,  false, true,  false },
    { 60, 1, 3, 0.3,  4,  0, 4, false, true,  false, true,  false },   // "2:4"
    { 62, 3, 4, 0.75, 0, -1, 4, false, false, false, true,  true },
    { 65, 1, 1, 1.0,  0,  0, 4, false, false, false, true,  false },   // held by the tie ahead
    { 67, 2, 2, 0.5,  0,  0, 4, true,  false, false, true,  false },
    { 70, 1, 4, 0.6,  1,  3, 2, false, true,  true,  true,  false },   // "1:2", skipped
    { 72, 1, 1, 0.6,  1,  0, 4, false, false, false, false, false },   // a rest
};

/** What the host's transport plays from where it stands for `length` samples, and the block
    with which it then stops. */
std::vector<hosting::MidiEvent> playThenStop (hosting::HostHarness& host, juce::int64 length)
{
    auto events = host.play (length);
    const auto stopped = host.stop();
    events.insert (events.end(), stopped.begin(), stopped.end());
    return events;
}

std::unique_ptr<juce::XmlElement> patternElement (const juce::String& tag, int direction, int rate, int velocity, int swing)
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    element->setAttribute ("direction", direction);
    element->setAttribute ("rate", rate);
    element->setAttribute ("mainLength", 8);
    element->setAttribute ("swing", swing);

    for (int i = 0; i < 8; ++i)
    {
        const auto& stage = busyStages[i];
        auto* child = element->createNewChildElement ("Stage");
        child->setAttribute ("index", i);
        child->setAttribute ("pitch", stage.pitch);
        child->setAttribute ("pulses", stage.pulses);
        child->setAttribute ("probability", 1.0);
        child->setAttribute ("gate", stage.gate);
        child->setAttribute ("ratchet", stage.ratchet);
        child->setAttribute ("velocity", velocity);
        child->setAttribute ("on", stage.on ? 1 : 0);
        child->setAttribute ("skip", stage.skip ? 1 : 0);
        child->setAttribute ("tie", stage.tie ? 1 : 0);
        child->setAttribute ("slide", stage.slide ? 1 : 0);
        child->setAttribute ("accent", stage.accent ? 1 : 0);
        child->setAttribute ("condition", stage.condition);
        child->setAttribute ("accAmount", stage.accAmount);
        child->setAttribute ("accCycles", stage.accCycles);
    }

    return element;
}

/** The busy pattern with scale quantize and the transpose sequencer, played through a chain of
    two memories with repeats: M1 at `rate` twice, then M2, Ping-Pong at another rate and softer.
    Every pattern plays with the same swing. */
juce::MemoryBlock busyProject (int rate, int swing)
{
    juce::XmlElement state ("StageSequencerState");
    state.setAttribute ("version", 14);
    state.setAttribute ("accentAmount", 20);
    state.setAttribute ("accumulatorMode", 0);
    state.setAttribute ("transposeLength", 3);
    state.setAttribute ("transposeRate", 0);
    state.setAttribute ("scaleQuantize", 1);
    state.setAttribute ("scaleRoot", 2);
    state.setAttribute ("scaleType", 5);   // D Dorian
    state.setAttribute ("memoryChainEnabled", 1);
    state.addChildElement (patternElement ("CurrentPattern", 0, rate, 100, swing).release());

    const int transpose[8] { 0, 5, -3 };
    for (int i = 0; i < 8; ++i)
    {
        auto* step = state.createNewChildElement ("Transpose");
        step->setAttribute ("index", i);
        step->setAttribute ("value", transpose[i]);
    }

    for (int i = 0; i < 8; ++i)
    {
        auto* step = state.createNewChildElement ("MemoryChainStep");
        step->setAttribute ("index", i);
        step->setAttribute ("slot", i < 2 ? i + 1 : 0);
        step->setAttribute ("repeats", i == 0 ? 2 : 1);
    }

    const std::unique_ptr<juce::XmlElement> memories[2] {
        patternElement ("StageSequencerMemory", 0, rate, 100, swing),
        patternElement ("StageSequencerMemory", 2, rate == 7 ? 2 : 7, 90, swing),
    };

    for (int slot = 0; slot < 2; ++slot)
    {
        memories[slot]->setAttribute ("version", 15);
        auto* element = state.createNewChildElement ("MemorySlot");
        element->setAttribute ("index", slot);
        element->addTextElement (memories[slot]->toString());
    }

    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (state, project);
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
    // Each setting plays about 40 pulses of its rate (given in quarter notes), straight unless a swing is given.
    struct Setting { double sampleRate, bpm; int rate; double quarters; int swing = 50; };
    const Setting settings[] {
        { 44100.0, 40.0, 7, 3.4 },   { 48000.0, 300.0, 3, 40.0 },  { 96000.0, 120.0, 2, 5.0 },
        { 44100.0, 133.0, 1, 10.0 }, { 48000.0, 97.0, 6, 6.7 },    { 96000.0, 300.0, 0, 20.0 },
        { 44100.0, 250.0, 4, 26.7 }, { 48000.0, 60.0, 11, 7.5 },   { 96000.0, 175.0, 5, 13.4 },
        { 44100.0, 300.0, 8, 60.0 }, { 48000.0, 210.0, 9, 30.0 },  { 96000.0, 240.0, 10, 15.0 },
        { 48000.0, 300.0, 7, 10.0 },
        { 48000.0, 120.0, 1, 10.0, 66 }, { 44100.0, 133.0, 5, 13.4, 58 }, { 96000.0, 97.0, 7, 3.4, 75 },
        { 44100.0, 300.0, 6, 6.7, 75 },  { 48000.0, 210.0, 9, 30.0, 62 },
    };

    for (const auto& setting : settings)
    {
        const auto project = busyProject (setting.rate, setting.swing);
        const auto length = (juce::int64) (setting.quarters * setting.sampleRate * 60.0 / setting.bpm);
        std::vector<Note> reference;

        // Blocks of one sample hold at most one trigger point each: the reference.
        for (const int blockSize : { 1, 7, 64, 333, 512, 4096, 8192 })
        {
            SCOPED_TRACE (juce::String (setting.sampleRate) + " Hz, " + juce::String (setting.bpm) + " bpm, rate "
                          + juce::String (setting.rate) + ", swing " + juce::String (setting.swing) + ", blocks of " + juce::String (blockSize));

            host.transport.playing = false;
            host.processBlock (host.getBlockSize());
            host.setPluginState (project);
            host.prepare (setting.sampleRate, blockSize);
            host.transport = {};
            host.transport.bpm = setting.bpm;

            const auto events = playThenStop (host, length);

            expectNotesBalanced (events);
            const auto notes = notesOf (events);

            if (blockSize == 1)
            {
                reference = notes;
                ASSERT_GT (reference.size(), 40u);

                // The chain reaches M2, the one memory that plays velocity 90.
                ASSERT_TRUE (std::any_of (notes.begin(), notes.end(),
                                          [] (const Note& n) { return std::get<1> (n) && std::get<3> (n) == 90; }));
                continue;
            }

            ASSERT_EQ (notes.size(), reference.size());

            for (size_t i = 0; i < notes.size(); ++i)
                ASSERT_EQ (notes[i], reference[i]) << "event " << i << " at sample " << std::get<0> (notes[i])
                                                   << " (reference " << std::get<0> (reference[i]) << ")";
        }
    }
}

namespace
{
/** A project with play settings added to its root. */
juce::MemoryBlock withPlaySettings (const juce::MemoryBlock& project, const juce::StringPairArray& settings)
{
    auto state = juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize());

    for (const auto& key : settings.getAllKeys())
        state->setAttribute (key, settings[key]);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*state, result);
    return result;
}
} // namespace

TEST_P (EveryFormatTest, TheOwnClockPlaysEveryNoteAtItsOwnSampleWhateverTheBlockSize)
{
    // The busy project on the own clock with the host stopped: switched on by Run, or played from
    // a keyboard in Trigger mode (keys pressed, played legato, released, pressed again). Run plays
    // it as a host playing from bar 1 does.
    struct Setting { double sampleRate, bpm; bool hostGivesTempo; int rate; double quarters; int swing; bool fromKeys; };
    const Setting settings[] {
        { 48000.0, 97.0, true, 6, 6.7, 50, false },  { 44100.0, 133.0, false, 1, 10.0, 58, false },
        { 96000.0, 175.0, true, 5, 13.4, 50, true }, { 48000.0, 120.0, false, 1, 10.0, 66, true },
    };

    for (const auto& setting : settings)
    {
        const auto samplesPerQuarter = setting.sampleRate * 60.0 / setting.bpm;
        const auto at = [&] (double quarters) { return (juce::int64) std::llround (quarters * samplesPerQuarter); };
        const auto length = at (setting.quarters);
        const auto project = busyProject (setting.rate, setting.swing);

        juce::StringPairArray play;
        play.set ("clockSource", "1");
        play.set ("ownTempo", setting.hostGivesTempo ? "20" : juce::String ((int) setting.bpm));
        play.set (setting.fromKeys ? "keyMode" : "run", setting.fromKeys ? "2" : "1");
        const auto ownProject = withPlaySettings (project, play);

        std::vector<hosting::MidiEvent> keys;

        if (setting.fromKeys)
            keys = { { at (0.3), juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) },
                     { at (2.1), juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100) },
                     { at (2.5), juce::MidiMessage::noteOff (1, 62) }, { at (4.0), juce::MidiMessage::noteOff (1, 65) },
                     { at (4.6), juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100) }, { length - 1, juce::MidiMessage::noteOff (1, 55) } };

        std::vector<Note> reference;

        for (const int blockSize : { 1, 7, 333, 4096 })
        {
            SCOPED_TRACE (juce::String (setting.sampleRate) + " Hz, " + juce::String (setting.bpm) + " bpm, rate "
                          + juce::String (setting.rate) + (setting.fromKeys ? ", from keys" : ", run") + ", blocks of " + juce::String (blockSize));

            host.transport.playing = false;
            host.processBlock (host.getBlockSize());
            host.setPluginState (ownProject);
            host.prepare (setting.sampleRate, blockSize);
            host.transport = {};
            host.transport.playing = false;
            host.transport.bpm = setting.bpm;
            host.transport.reportsTempo = setting.hostGivesTempo;

            auto events = host.play (length, keys);

            if (! setting.fromKeys)
                ASSERT_TRUE (host.setParameter ("play_run", "off"));

            for (const auto& event : host.processBlock (blockSize))
                events.push_back ({ length + event.sample, event.message });

            expectNotesBalanced (events);
            const auto notes = notesOf (events);

            if (blockSize > 1)
            {
                EXPECT_EQ (notes, reference);
                continue;
            }

            reference = notes;
            ASSERT_GT (reference.size(), 40u);

            if (setting.fromKeys)
                continue;

            // Run plays what a host playing from bar 1 plays.
            host.setPluginState (project);
            host.prepare (setting.sampleRate, blockSize);
            host.transport = {};
            host.transport.bpm = setting.bpm;
            EXPECT_EQ (notesOf (playThenStop (host, length)), reference);
        }
    }
}
} // namespace quorva::test
