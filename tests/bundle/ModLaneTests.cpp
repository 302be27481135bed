// The MOD lane as a host hears it: a controller value per stage, sent with the stage's note.

#include "BundleTestSupport.h"

#include <tuple>

namespace quorva::test
{
namespace
{
constexpr int sixteenth = 6000;     // at 120 bpm and 48 kHz
constexpr int glideSamples = 5760;  // 0.12 s at 48 kHz

/** One stage of the pattern a test plays; what it leaves out is as a new instance has it. */
struct ModStage
{
    int pitch = 60, mod = 64, ratchet = 1;
    bool slide = false, on = true, tie = false, skip = false;
    double probability = 1.0;
    int condition = 0;
};

/** A state of eight stages at 1/16 whose MOD lane sends on `controller` (gliding if `glide`). */
juce::MemoryBlock modProject (const std::vector<ModStage>& stages, bool glide, int controller = 74)
{
    juce::XmlElement state ("StageSequencerState");
    state.setAttribute ("version", 15);
    auto* pattern = state.createNewChildElement ("CurrentPattern");
    pattern->setAttribute ("rate", 1);
    pattern->setAttribute ("mainLength", (int) stages.size());
    pattern->setAttribute ("modOut", 1);
    pattern->setAttribute ("modController", controller);
    pattern->setAttribute ("modGlide", glide ? 1 : 0);

    for (int i = 0; i < (int) stages.size(); ++i)
    {
        const auto& s = stages[(size_t) i];
        auto* child = pattern->createNewChildElement ("Stage");
        child->setAttribute ("index", i);
        child->setAttribute ("pitch", s.pitch);
        child->setAttribute ("mod", s.mod);
        child->setAttribute ("ratchet", s.ratchet);
        child->setAttribute ("slide", s.slide ? 1 : 0);
        child->setAttribute ("on", s.on ? 1 : 0);
        child->setAttribute ("tie", s.tie ? 1 : 0);
        child->setAttribute ("skip", s.skip ? 1 : 0);
        child->setAttribute ("probability", s.probability);
        child->setAttribute ("condition", s.condition);
    }

    juce::MemoryBlock project;
    juce::AudioProcessor::copyXmlToBinary (state, project);
    return project;
}

using ControlChange = std::tuple<juce::int64, int, int, int>;   // sample, channel, controller, value

std::vector<ControlChange> controlChanges (const std::vector<hosting::MidiEvent>& events)
{
    std::vector<ControlChange> result;

    for (const auto& event : events)
        if (event.message.isController())
            result.emplace_back (event.sample, event.message.getChannel(), event.message.getControllerNumber(),
                                 event.message.getControllerValue());

    return result;
}

/** Checks that every control change is followed by a note-on at its own sample. */
void expectEachBeforeANoteOn (const std::vector<hosting::MidiEvent>& events)
{
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (! events[i].message.isController())
            continue;

        const auto noteOn = std::find_if (events.begin() + (long) i, events.end(),
                                          [&] (const auto& e) { return e.message.isNoteOn() || e.sample != events[i].sample; });
        EXPECT_TRUE (noteOn != events.end() && noteOn->message.isNoteOn() && noteOn->sample == events[i].sample)
            << "control change at " << events[i].sample << " without a note-on after it";
    }
}

class ModLaneTest : public EveryFormatTest
{
protected:
    /** Plays `project` from the song's start with a lane that has sent nothing yet: switched off
        for one stopped block first. */
    std::vector<hosting::MidiEvent> playProject (const juce::MemoryBlock& project, juce::int64 length)
    {
        host.transport.playing = false;
        EXPECT_TRUE (host.setParameter ("mod_out", "off"));
        host.processBlock (host.getBlockSize());
        host.setPluginState (project);
        host.transport = {};
        return host.play (length);
    }
};
} // namespace

TEST_P (ModLaneTest, EachTriggerThatSoundsSendsAChangedValueBeforeItsNoteOn)
{
    // Seven pulses a pass (stage 5 skipped); stage 8 plays on the first of every two passes.
    std::vector<ModStage> stages (8);
    const int mods[8] { 10, 10, 90, 20, 30, 40, 50, 100 };
    for (int i = 0; i < 8; ++i)
    {
        stages[(size_t) i].pitch = 60 + i;
        stages[(size_t) i].mod = mods[i];
    }
    stages[2].ratchet = 3;
    stages[3].on = false;
    stages[4].skip = true;
    stages[5].probability = 0.0;
    stages[6].tie = true;
    stages[7].condition = 1;    // "1:2"

    const auto events = playProject (modProject (stages, false), 14 * sixteenth);
    const std::vector<ControlChange> expected {
        { 0, 1, 74, 10 }, { 2 * sixteenth, 1, 74, 90 }, { 6 * sixteenth, 1, 74, 100 },
        { 7 * sixteenth, 1, 74, 10 }, { 9 * sixteenth, 1, 74, 90 },
    };

    EXPECT_EQ (controlChanges (events), expected);
    expectEachBeforeANoteOn (events);
    EXPECT_EQ (noteOns (events).size(), 11u);   // three ratchets each pass, stage 8 once
}

TEST_P (ModLaneTest, AGlidingSlideRampsEvery128SamplesUpToItsValue)
{
    // Stage 2 slides up from stage 1's 0 to 127; stage 3 does not slide and jumps back.
    const std::vector<ModStage> stages { { 48, 0 }, { 60, 127, 1, true }, { 48, 0 } };
    const auto changes = controlChanges (playProject (modProject (stages, true), 3 * sixteenth));

    ASSERT_GE (changes.size(), 3u);
    EXPECT_EQ (changes.front(), (ControlChange { 0, 1, 74, 0 }));
    EXPECT_EQ (changes.back(), (ControlChange { 2 * sixteenth, 1, 74, 0 }));

    const std::vector<ControlChange> ramp (changes.begin() + 1, changes.end() - 1);
    constexpr int rampSpacing = 128;
    EXPECT_EQ (ramp.front(), (ControlChange { sixteenth + rampSpacing, 1, 74, 3 }));   // 127 * 128 / 5760, rounded
    EXPECT_EQ (ramp.back(), (ControlChange { sixteenth + glideSamples, 1, 74, 127 }));   // the target, then nothing

    for (size_t i = 1; i < ramp.size(); ++i)
    {
        EXPECT_GE (std::get<0> (ramp[i]) - std::get<0> (ramp[i - 1]), rampSpacing);
        EXPECT_GT (std::get<3> (ramp[i]), std::get<3> (ramp[i - 1]));
    }

    // A linear ramp of 127 steps over 45 message slots: every slot changes the value.
    EXPECT_EQ (ramp.size(), (size_t) (glideSamples / rampSpacing));
}

TEST_P (ModLaneTest, AnotherControllerOrChannelTakesTheNextValueAndOffSendsNothing)
{
    const std::vector<ModStage> stages { { 60, 100 }, { 62, 100 } };
    auto events = playProject (modProject (stages, false), 2 * sixteenth);

    const auto playOn = [&] (const char* id, const char* value)
    {
        EXPECT_TRUE (host.setParameter (id, value)) << id;
        const auto played = host.play (2 * sixteenth);
        events.insert (events.end(), played.begin(), played.end());
    };

    playOn ("mod_cc", "71");
    playOn ("global_channel", "3");
    playOn ("mod_out", "off");
    playOn ("mod_out", "on");

    const std::vector<ControlChange> expected {
        { 0, 1, 74, 100 }, { 2 * sixteenth, 1, 71, 100 }, { 4 * sixteenth, 3, 71, 100 }, { 8 * sixteenth, 3, 71, 100 },
    };
    EXPECT_EQ (controlChanges (events), expected);
}

TEST_P (ModLaneTest, ControlChangesDoNotDependOnTheBlockSize)
{
    // Ratchets, slides that glide up and down, and a tie, over two passes.
    const std::vector<ModStage> stages { { 48, 0 }, { 55, 127, 2, true }, { 60, 30, 3 }, { 62, 30, 1, true },
                                         { 64, 90, 4, true }, { 65, 90, 1, false, true, true }, { 67, 5, 1, true }, { 72, 64 } };
    const auto project = modProject (stages, true);
    std::vector<std::tuple<juce::int64, int, int, int>> reference;

    for (const int blockSize : { 1, 7, 64, 333, 512, 4096, 8192 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockSize));
        ASSERT_TRUE (host.prepare (48000.0, blockSize));
        const auto events = playProject (project, 16 * sixteenth + 777);

        std::vector<std::tuple<juce::int64, int, int, int>> heard;
        for (const auto& event : events)
            if (event.message.isController() || event.message.isNoteOnOrOff())
                heard.emplace_back (event.sample, event.message.getRawData()[0], event.message.getRawData()[1], event.message.getRawData()[2]);

        if (blockSize == 1)
        {
            reference = heard;
            ASSERT_GT (controlChanges (events).size(), 100u);
            continue;
        }

        ASSERT_EQ (heard, reference);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ModLaneTest, everyFormat, formatName);
} // namespace quorva::test
