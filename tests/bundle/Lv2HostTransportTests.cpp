// The transport as LV2 hosts send it: a position only when the transport changes, a bar and beat
// where a song position is looked for, or no position at all. Whatever the host sends, the LV2
// bundle plays the same MIDI as the VST3 module given the full transport in every block.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
using Report = hosting::Transport::Report;

/** Plays a session through: a start, a jump, a tempo change (unless the song keeps one tempo),
    a stop and a new start, with a pattern of triplet pulses (boundaries between samples) and
    ratchets. Events carry the transport's sample time. */
std::vector<hosting::MidiEvent> playSession (PluginFormat format, Report report, bool oneTempo = false)
{
    hosting::HostHarness host;
    juce::String error;

    if (! host.load (builtBundle (format), 44100.0, 512, error))
    {
        ADD_FAILURE() << error;
        return {};
    }

    host.setParameter ("global_rate", juce::String ("1/16T"));
    host.setParameter ("stage2_ratchet", 3.0f);
    host.setParameter ("stage3_pitch", 67.0f);
    host.setParameter ("stage5_slide", juce::String ("on"));
    host.transport.report = report;

    std::vector<hosting::MidiEvent> events;
    const auto add = [&events] (const std::vector<hosting::MidiEvent>& more) { events.insert (events.end(), more.begin(), more.end()); };

    add (host.play (44100));

    host.transport.timeInSamples = 400000;       // a jump
    host.transport.ppq = 400000.0 / 22050.0;
    add (host.play (30000));

    if (! oneTempo)
        host.transport.bpm = 97.0;               // a new tempo, going on from where it is

    add (host.play (50000));

    add (host.stop());
    add (host.play (2000));                      // stopped blocks

    host.transport.playing = true;               // a new start from the song start
    host.transport.ppq = 0.0;
    host.transport.timeInSamples = 0;
    add (host.play (20000));
    add (host.stop());
    return events;
}

std::vector<juce::String> describe (const std::vector<hosting::MidiEvent>& events)
{
    std::vector<juce::String> result;

    for (const auto& event : events)
        result.push_back (juce::String (event.sample) + " " + juce::String::toHexString (event.message.getRawData(), event.message.getRawDataSize()));

    return result;
}
} // namespace

TEST (Lv2HostTransport, PlaysTheSameWhenTheHostReportsOnlyChanges)
{
    const auto vst3 = describe (playSession (PluginFormat::vst3, Report::full));
    ASSERT_GT (vst3.size(), 100u);

    EXPECT_EQ (describe (playSession (PluginFormat::lv2, Report::full)), vst3);
    EXPECT_EQ (describe (playSession (PluginFormat::lv2, Report::onChange)), vst3);
}

TEST (Lv2HostTransport, ABarAndBeatInPlaceOfASongPositionPlaysFromTheSamplePosition)
{
    // JUCE's LV2 host sends no beat count for a position without a song position, as a host
    // that sends the bar and the beat inside it; the sample position and tempo still come. In a
    // song of one tempo they give the same song position.
    EXPECT_EQ (describe (playSession (PluginFormat::lv2, Report::noPpq, true)),
               describe (playSession (PluginFormat::vst3, Report::full, true)));
}

TEST (Lv2HostTransport, AHostThatSendsNoPositionGivesNoNotesAndNoStop)
{
    // Nothing to follow: no trigger, and none of a stopped transport's centred bend.
    hosting::HostHarness host;
    juce::String error;
    ASSERT_TRUE (host.load (builtBundle (PluginFormat::lv2), 48000.0, 512, error)) << error;

    host.transport.report = Report::noPosition;
    EXPECT_TRUE (host.play (48000).empty());

    // The first position the host sends starts the pattern where the song is.
    host.transport.report = Report::onChange;
    host.transport.ppq = 4.0;
    host.transport.timeInSamples = 96000;
    const auto ons = noteOns (host.play (24000));
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[0].sample, 96000);
    EXPECT_EQ (ons[3].sample, 96000 + 18000);
}
} // namespace quorva::test

namespace quorva::test
{
TEST (Lv2HostTransport, AReportWithoutATempoPlaysOnAtTheLastReportedTempo)
{
    // The host reports 90 bpm at the start; its reports after a jump leave the tempo out. A VST3
    // host sends the tempo with every block.
    const auto session = [] (PluginFormat format, Report report)
    {
        hosting::HostHarness host;
        juce::String error;
        EXPECT_TRUE (host.load (builtBundle (format), 48000.0, 512, error)) << error;
        host.transport.report = report;
        host.transport.bpm = 90.0;

        auto events = host.play (48000);
        host.transport.reportsTempo = format == PluginFormat::vst3;
        host.transport.timeInSamples = 480000;     // a jump
        host.transport.ppq = 15.0;
        const auto after = host.play (96000);
        events.insert (events.end(), after.begin(), after.end());
        return describe (noteOns (events));
    };

    const auto vst3 = session (PluginFormat::vst3, Report::full);
    ASSERT_GT (vst3.size(), 10u);
    EXPECT_EQ (session (PluginFormat::lv2, Report::full), vst3);
    EXPECT_EQ (session (PluginFormat::lv2, Report::onChange), vst3);
}
} // namespace quorva::test
