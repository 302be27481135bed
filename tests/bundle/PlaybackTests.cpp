// Playing the built plug-in as a host does, in each format, including what standard VST3
// validators put it through.

#include "BundleTestSupport.h"


namespace quorva::test
{
namespace
{
using Report = hosting::Transport::Report;

std::vector<hosting::MidiEvent> messagesOnChannel (const std::vector<hosting::MidiEvent>& events, int channel)
{
    std::vector<hosting::MidiEvent> result;

    for (const auto& event : events)
        if (event.message.getChannel() == channel)
            result.push_back (event);

    return result;
}

/** Where pulse boundaries sound, from the song start: every one at its nearest sample. */
std::vector<juce::int64> everyBoundary (double pulseSamples, juce::int64 length)
{
    std::vector<juce::int64> result;

    for (juce::int64 pulse = 0;; ++pulse)
    {
        const auto sample = (juce::int64) std::floor ((double) pulse * pulseSamples + 0.5);

        if (sample >= length)
            return result;

        result.push_back (sample);
    }
}
} // namespace

TEST_P (EveryFormatTest, DefaultPatternPlaysSixteenthsWithThreeQuarterGates)
{
    const auto events = host.play (2 * 4 * 24000);   // two bars at 120 bpm, 48 kHz

    std::vector<juce::int64> ons, offs;

    for (const auto& event : events)
    {
        const auto& message = event.message;
        EXPECT_EQ (message.getChannel(), 1);

        if (message.isNoteOn())
        {
            EXPECT_EQ (message.getNoteNumber(), 60);
            EXPECT_EQ (message.getVelocity(), 100);
            ons.push_back (event.sample);
        }
        else if (message.isNoteOff())
        {
            EXPECT_EQ (message.getNoteNumber(), 60);
            offs.push_back (event.sample);
        }
    }

    ASSERT_EQ (ons.size(), 32u);
    ASSERT_EQ (offs.size(), 32u);

    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_EQ (ons[i], (juce::int64) i * 6000);
        EXPECT_EQ (offs[i], ons[i] + 4500);
    }
}

TEST_F (BundleTest, ABlockWithoutAPositionReachesThePluginAsStopped)
{
    // The VST3 wrapper always hands the plug-in a position, so these blocks take the stopped path
    // (the note ends and the bend is centred at sample 0, once, then nothing); what the plug-in
    // does with a missing position itself is tested in-process.
    for (const auto report : { Report::noPlayHead, Report::noPosition })
    {
        SCOPED_TRACE ((int) report);
        host.transport = {};
        ASSERT_EQ (noteOns (host.play (1000)).size(), 1u);

        host.transport.report = report;

        for (const auto& expected : { std::vector<juce::String> { "note-off 60", "bend 8192" }, std::vector<juce::String> {} })
        {
            std::vector<juce::String> seen;

            for (const auto& event : host.processBlock (host.getBlockSize()))
            {
                EXPECT_EQ (event.sample, 0);
                const auto& message = event.message;
                seen.push_back (message.isNoteOff()     ? "note-off " + juce::String (message.getNoteNumber())
                                : message.isPitchWheel() ? "bend " + juce::String (message.getPitchWheelValue())
                                                         : message.getDescription());
            }

            EXPECT_EQ (seen, expected);
        }
    }
}

TEST_F (BundleTest, ABlockWithoutASongPositionSendsNothingAndKeepsTheNote)
{
    ASSERT_EQ (noteOns (host.play (1000)).size(), 1u);

    host.transport.report = Report::noPpq;
    EXPECT_TRUE (host.processBlock (host.getBlockSize()).empty());

    // With the song position back the pattern goes on, and the held note ends before the next.
    host.transport.report = Report::full;
    host.transport.ppq = 2000.0 / 24000.0;
    host.transport.timeInSamples = 2000;
    const auto events = host.play (22000);
    EXPECT_EQ (noteOns (events).size(), 3u);   // at 6000, 12000 and 18000
    ASSERT_FALSE (events.empty());
    EXPECT_TRUE (events[0].message.isNoteOff());
    EXPECT_LE (events[0].sample, 6000);
}

TEST_P (EveryFormatTest, KeepsTimeAtEveryBlockSizeAndSampleRate)
{
    // One instance re-prepared again and again, each run starting over from the song start.
    std::vector<hosting::MidiEvent> all;

    for (const auto sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto blockSize : { 1, 7, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));
            host.prepare (sampleRate, blockSize);
            host.transport.ppq = 0.0;
            host.transport.timeInSamples = 0;

            const auto length = (juce::int64) (sampleRate / 2);   // one quarter note: four sixteenths
            const auto events = host.play (length);
            const auto ons = noteOns (events);
            const auto expected = everyBoundary (sampleRate / 8.0, length);
            EXPECT_EQ (ons.size(), expected.size());

            for (size_t i = 0; i < ons.size() && ons.size() == expected.size(); ++i)
            {
                // One sample of slack: the song position of a block start is a double.
                EXPECT_NEAR ((double) ons[i].sample, (double) expected[i], 1.0);
                EXPECT_EQ (ons[i].message.getNoteNumber(), 60);
            }

            for (const auto& event : events)
            {
                EXPECT_GE (event.sample, 0);
                EXPECT_LT (event.sample, length);
            }

            all.insert (all.end(), events.begin(), events.end());
        }
    }

    const auto stopped = host.stop();
    all.insert (all.end(), stopped.begin(), stopped.end());
    expectNotesBalanced (all);
}

TEST_P (EveryFormatTest, SurvivesRandomParameterChangesWhilePlaying)
{
    juce::Random random (20240611);
    std::vector<hosting::MidiEvent> all;
    auto* channelParameter = host.findParameter ("global_channel");
    const auto channelOfParameter = [channelParameter] { return 1 + juce::roundToInt (channelParameter->getValue() * 15.0f); };
    auto* modControllerParameter = host.findParameter ("mod_cc");

    for (int block = 0; block < 2000; ++block)
    {
        const int channelBefore = channelOfParameter();

        for (int change = 0; change < 3; ++change)
            host.findParameter (parameterTable()[(size_t) random.nextInt (numParameters)].id)->setValue (random.nextFloat());

        const auto startSample = host.transport.timeInSamples;
        const auto events = host.play (host.getBlockSize());
        const int channel = channelOfParameter();

        for (const auto& event : events)
        {
            EXPECT_GE (event.sample, startSample);
            EXPECT_LT (event.sample, startSample + host.getBlockSize());
            // Controller changes come only from the MOD lane, on its controller.
            const bool isModValue = event.message.isController()
                                 && event.message.getControllerNumber() == juce::roundToInt (modControllerParameter->getValue() * 119.0f);
            EXPECT_TRUE (event.message.isNoteOnOrOff() || event.message.isPitchWheel() || isModValue) << event.message.getDescription();

            // A new channel ends what the old one sounds at the block's start, then carries everything.
            const bool endsOnTheOldChannel = event.sample == startSample && ! event.message.isNoteOn()
                                          && event.message.getChannel() == channelBefore;
            EXPECT_TRUE (event.message.getChannel() == channel || endsOnTheOldChannel) << event.message.getDescription();
        }

        all.insert (all.end(), events.begin(), events.end());
    }

    EXPECT_FALSE (noteOns (all).empty());

    const auto stopped = host.stop();
    all.insert (all.end(), stopped.begin(), stopped.end());
    expectNotesBalanced (all);
}

TEST_P (EveryFormatTest, PassesIncomingMidiThroughUnchanged)
{
    // Controllers go at sample 0: this host turns incoming controllers into parameter changes,
    // which take effect at the block start.
    const std::vector<hosting::MidiEvent> sent { { 0, juce::MidiMessage::controllerEvent (2, 7, 64) },
                                                 { 0, juce::MidiMessage::pitchWheel (2, 1000) },
                                                 { 10, juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) },
                                                 { 100, juce::MidiMessage::noteOff (2, 40, (juce::uint8) 0) } };
    juce::MidiBuffer incoming;

    for (const auto& event : sent)
        incoming.addEvent (event.message, (int) event.sample);

    for (const auto playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        host.transport.playing = playing;

        const auto events = host.processBlock (host.getBlockSize(), incoming);
        EXPECT_EQ (noteOns (messagesOnChannel (events, 1)).size(), playing ? 1u : 0u);

        const auto passed = messagesOnChannel (events, 2);
        ASSERT_EQ (passed.size(), sent.size());

        for (size_t i = 0; i < passed.size(); ++i)
        {
            EXPECT_EQ (passed[i].sample, sent[i].sample);
            EXPECT_EQ (passed[i].message.getDescription(), sent[i].message.getDescription());
        }
    }
}

TEST_P (EveryFormatTest, StateSurvivesARoundTripThroughAFreshInstance)
{
    ASSERT_TRUE (host.setParameter ("stage3_pitch", 64.0f));
    ASSERT_TRUE (host.setParameter ("global_rate", juce::String ("1/8")));
    host.transport.playing = false;
    host.processBlock (host.getBlockSize());

    const auto saved = host.getPluginState();
    ASSERT_GT (saved.getSize(), 9u);

    // The framework's binary XML block, ending exactly where its own size field says.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (saved.getData()), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (saved.begin() + 4) + 9, saved.getSize());

    hosting::HostHarness fresh;
    juce::String error;
    ASSERT_TRUE (fresh.load (builtBundle (format()), 48000.0, 512, error)) << error;
    fresh.setPluginState (saved);
    EXPECT_EQ (fresh.getPluginState(), saved);

    const auto ons = noteOns (fresh.play (4 * 12000));   // four eighths
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[1].sample, 12000);
    EXPECT_EQ (ons[2].message.getNoteNumber(), 64);
}

TEST_P (EveryFormatTest, WholeStateWithMemoriesAndChainSurvivesAHostProject)
{
    // A project as a user leaves it (saved by the plug-in itself): edited pattern and globals,
    // transpose, M1 and M5 filled, a chain that plays them, and the preset name
    // "Night & Day <live>".
    juce::MemoryBlock project;
    ASSERT_TRUE (juce::File (QUORVA_TEST_FIXTURES).getChildFile ("project-with-memories.state")
                     .loadFileAsData (project));
    ASSERT_GT (project.getSize(), 8u);

    host.setPluginState (project);
    EXPECT_EQ (host.getPluginState(), project);

    hosting::HostHarness reopened;
    juce::String error;
    ASSERT_TRUE (reopened.load (builtBundle (format()), 48000.0, 512, error)) << error;
    reopened.setPluginState (host.getPluginState());
    EXPECT_EQ (reopened.getPluginState(), project);

    // The chain starts on the first pulse with M1 (pitch 48, eighths).
    const auto ons = noteOns (reopened.play (12000));
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].message.getNoteNumber(), 48);

    // The same project saved before swing, humanize and the output channel existed, or before the
    // MOD lane, loads with their defaults: it saves as the newer document does and plays the same notes.
    for (const auto* name : { "project-before-groove.state", "project-before-mod-lane.state" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock older;
        ASSERT_TRUE (juce::File (QUORVA_TEST_FIXTURES).getChildFile (name).loadFileAsData (older));
        hosting::HostHarness fromOlder;
        ASSERT_TRUE (fromOlder.load (builtBundle (format()), 48000.0, 512, error)) << error;
        fromOlder.setPluginState (older);
        EXPECT_EQ (fromOlder.getPluginState(), project);

        const auto olderOns = noteOns (fromOlder.play (12000));
        ASSERT_EQ (olderOns.size(), ons.size());
        for (size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ (olderOns[i].sample, ons[i].sample) << i;
            EXPECT_EQ (olderOns[i].message.getDescription(), ons[i].message.getDescription()) << i;
        }
    }
}
} // namespace quorva::test
