// The host bypassing the plug-in while its transport plays: through the VST3 wrapper's "Bypass"
// parameter and the LV2 plug-in's enable port.

#include "BundleTestSupport.h"

namespace quorva::test
{
namespace
{
using Report = hosting::Transport::Report;

class Bypass : public EveryFormatTest {};

INSTANTIATE_TEST_SUITE_P (Formats, Bypass, everyFormat, formatName);

/** Four stages playing 60 to 63, so that every note tells where the walk is. */
void fourNamedStages (hosting::HostHarness& host)
{
    host.setParameter ("global_length", 4.0f);

    for (int stage = 0; stage < 4; ++stage)
        host.setParameter ("stage" + juce::String (stage + 1) + "_pitch", (float) (60 + stage));
}

std::vector<juce::String> describe (const std::vector<hosting::MidiEvent>& events)
{
    std::vector<juce::String> result;

    for (const auto& event : events)
        result.push_back (juce::String (event.sample) + " " + event.message.getDescription());

    return result;
}
} // namespace

TEST_P (Bypass, EndsTheSoundingNoteAtTheFirstBypassedBlockAndStartsNothing)
{
    struct Case
    {
        const char* name;
        bool slide;                      // the second stage slides: its glide runs when the bypass starts
        int playedBlocks;
        std::vector<juce::String> bypassed;
    };

    // At 48 kHz, "1/16" at 120 bpm: pulses of 6000 samples, gates of 4500, glides of 5760.
    const Case cases[] {
        { "note", false, 2, { "1024 Note off C3 Velocity 0 Channel 1" } },
        { "note with a glide", true, 12, { "6144 Note off G3 Velocity 0 Channel 1", "6144 Pitch wheel 8192 Channel 1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hosting::HostHarness plugin;
        juce::String error;
        ASSERT_TRUE (plugin.load (builtBundle (format()), 48000.0, 512, error)) << error;
        plugin.setParameter ("stage2_pitch", 67.0f);
        plugin.setParameter ("stage2_slide", juce::String (c.slide ? "on" : "off"));

        auto played = plugin.play (c.playedBlocks * 512);
        ASSERT_FALSE (noteOns (played).empty());

        ASSERT_TRUE (plugin.setBypassed (true));
        const auto bypassed = plugin.play (400 * 512);
        EXPECT_EQ (describe (bypassed), c.bypassed);

        ASSERT_TRUE (plugin.setBypassed (false));
        const auto resumed = plugin.play (48000);
        ASSERT_FALSE (noteOns (resumed).empty());

        // Nothing stays sounding: every note the plug-in started was ended once.
        played.insert (played.end(), bypassed.begin(), bypassed.end());
        played.insert (played.end(), resumed.begin(), resumed.end());
        const auto stopped = plugin.stop();
        played.insert (played.end(), stopped.begin(), stopped.end());
        expectNotesBalanced (played);
    }
}

TEST_P (Bypass, PassesIncomingMidiThroughWhileBypassed)
{
    host.play (1024);
    ASSERT_TRUE (host.setBypassed (true));
    host.play (1024);

    const std::vector<hosting::MidiEvent> sent { { 0, juce::MidiMessage::pitchWheel (2, 1000) },
                                                 { 10, juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) },
                                                 { 100, juce::MidiMessage::noteOff (2, 40, (juce::uint8) 0) } };
    juce::MidiBuffer incoming;

    for (const auto& event : sent)
        incoming.addEvent (event.message, (int) event.sample);

    EXPECT_EQ (describe (host.processBlock (host.getBlockSize(), incoming)), describe (sent));
}

TEST_P (Bypass, LeavingTheBypassPlaysOnWhereTheSongIs)
{
    // As LV2 hosts send the transport, a position only when it changes, the plug-in has to count
    // the bypassed blocks itself.
    for (const auto report : isLv2() ? std::vector<Report> { Report::full, Report::onChange } : std::vector<Report> { Report::full })
    {
        SCOPED_TRACE (report == Report::full ? "position in every block" : "position on changes only");
        const auto session = [&] (bool bypass)
        {
            hosting::HostHarness plugin;
            juce::String error;
            EXPECT_TRUE (plugin.load (builtBundle (format()), 44100.0, 512, error)) << error;
            fourNamedStages (plugin);
            plugin.setParameter ("global_rate", juce::String ("1/16T"));
            plugin.transport.report = report;

            plugin.play (60 * 512);
            plugin.setBypassed (bypass);
            plugin.play (100 * 512 + 77);
            plugin.setBypassed (false);
            return noteOns (plugin.play (100 * 512));
        };

        const auto unbypassed = session (false);
        ASSERT_GT (unbypassed.size(), 10u);
        EXPECT_EQ (describe (session (true)), describe (unbypassed));
    }
}
} // namespace quorva::test
