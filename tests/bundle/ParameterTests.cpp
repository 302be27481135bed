// The 170 parameters as a host lists them in each format, written out independently of the
// plug-in's own table.

#include "BundleTestSupport.h"

#include <set>

namespace quorva::test
{
namespace
{
// The largest 32-bit signed integer, compared exactly with getNumSteps(). List parameters have
// their real number of choices instead, such as 12 for the rate.
constexpr int continuous = 0x7fffffff;   // integers and floats show as continuous to a VST3 host

// One row of the expected list. The tables below fill it by position, so a new field belongs at
// the end with a default, as lv2DefaultText has; placed earlier it would shift the values after
// it.
struct Expected
{
    juce::String id, name;
    int steps;
    // The value's place in its range, (value - lowest) / (highest - lowest). The velocity row's
    // 99/126 with the text 100 fits a range of 1 to 127: (100 - 1) / (127 - 1).
    float defaultValue;   // normalised
    juce::String defaultText;
    // An empty text means that LV2 shows defaultText too. The probability row is the one that
    // fills it: 1 in place of 1.00.
    juce::String lv2DefaultText = {};   // where an LV2 host shows another text: the plain number
};

// Builds the rows in host order, so the order of the appends is itself part of what is tested. The
// blocks add up as 112 stage rows, 10 globals, 11 for transpose and the chain switch, 16 chain
// steps, 10 swing and play settings, 8 stage MOD rows and 3 MOD settings: 170.
std::vector<Expected> expectedParameters()
{
    const std::vector<Expected> stage {
        { "pitch",       "Pitch",       continuous, 60.0f / 127.0f,          "60" },
        { "pulses",      "Pulses",      continuous, 0.0f,                    "1" },
        { "probability", "Probability", continuous, 1.0f,                    "1.00", "1" },
        { "gate",        "Gate",        continuous, 0.70f / 0.95f,           "0.75" },
        { "ratchet",     "Ratchet",     continuous, 0.0f,                    "1" },
        { "velocity",    "Velocity",    continuous, 99.0f / 126.0f,          "100" },
        { "condition",   "Condition",   8,          0.0f,                    "Always" },
        { "acc_amount",  "ACC AMT",     continuous, 0.5f,                    "0" },
        { "acc_cycles",  "ACC CYC",     continuous, 3.0f / 7.0f,             "4" },
        { "on",          "ON/OFF",      2,          1.0f,                    "On" },
        { "acc",         "ACC",         2,          0.0f,                    "Off" },
        { "tie",         "TIE",         2,          0.0f,                    "Off" },
        { "slide",       "SLIDE",       2,          0.0f,                    "Off" },
        { "skip",        "SKIP",        2,          0.0f,                    "Off" },
    };

    std::vector<Expected> all;

    // A stage's fourteen rows stay together, so stage 2's pitch is at index 14 and stage 8's skip
    // at 111.
    for (int n = 1; n <= 8; ++n)
        for (const auto& p : stage)
            all.push_back ({ "stage" + juce::String (n) + "_" + p.id, "Stage " + juce::String (n) + " " + p.name,
                             p.steps, p.defaultValue, p.defaultText, p.lv2DefaultText });

    // For a list, the default is the choice's index over steps - 1: the second of the rate's 12
    // choices gives 1/11.
    const std::vector<Expected> globals {
        { "global_direction",     "Direction",        5,          0.0f,            "Forward" },
        { "global_rate",          "Rate",             12,         1.0f / 11.0f,    "1/16" },
        { "global_length",        "Length",           continuous, 1.0f,            "8" },
        { "global_accent_amount", "Accent Amount",    continuous, 20.0f / 64.0f,   "20" },
        { "global_acc_mode",      "ACC Mode",         2,          0.0f,            "ACC ST" },
        { "scale_on",             "Scale On",         2,          0.0f,            "Off" },
        { "scale_root",           "Scale Root",       12,         0.0f,            "C" },
        { "scale_type",           "Scale",            13,         0.0f,            "Chromatic" },
        { "pitch_range_low",      "Pitch Range Low",  continuous, 48.0f / 127.0f,  "48" },
        { "pitch_range_high",     "Pitch Range High", continuous, 72.0f / 127.0f,  "72" },
    };
    all.insert (all.end(), globals.begin(), globals.end());

    for (int n = 1; n <= 8; ++n)
        all.push_back ({ "transpose_step" + juce::String (n), "Transpose Step " + juce::String (n), continuous, 0.5f, "0" });

    all.push_back ({ "transpose_length", "Transpose Length", continuous, 1.0f, "8" });
    all.push_back ({ "transpose_rate", "Transpose Rate", 4, 2.0f / 3.0f, "1 Bar" });
    all.push_back ({ "chain_on", "Chain", 2, 0.0f, "Off" });

    for (int n = 1; n <= 8; ++n)
    {
        const auto step = "chain_step" + juce::String (n);
        const auto name = "Chain Step " + juce::String (n);
        all.push_back ({ step + "_memory", name + " Memory", 7, 0.0f, "OFF" });
        all.push_back ({ step + "_repeats", name + " Repeats", continuous, 0.0f, "1" });
    }

    all.push_back ({ "global_swing", "Swing", continuous, 0.0f, "50" });
    all.push_back ({ "global_humanize", "Velocity Humanize", continuous, 0.0f, "0" });
    all.push_back ({ "global_channel", "Output Channel", continuous, 0.0f, "1" });
    all.push_back ({ "play_clock", "Clock", 2, 0.0f, "Host" });
    all.push_back ({ "play_run", "Run", 2, 0.0f, "Off" });
    // 100/280 with the text 120 fits a range of 20 to 300 bpm.
    all.push_back ({ "play_tempo", "Own Tempo", continuous, 100.0f / 280.0f, "120" });
    all.push_back ({ "play_keys", "Keys", 3, 0.0f, "Off" });
    // Omni at index 0 and the 16 MIDI channels make 17 choices.
    all.push_back ({ "play_key_channel", "Key Channel", 17, 0.0f, "Omni" });
    all.push_back ({ "play_reference_key", "Reference Key", continuous, 60.0f / 127.0f, "60" });
    all.push_back ({ "play_latch", "Latch", 2, 0.0f, "Off" });

    // The stages' MOD rows sit at index 159 to 166, after the play settings and not among the
    // other rows of their stage.
    for (int n = 1; n <= 8; ++n)
        all.push_back ({ "stage" + juce::String (n) + "_mod", "Stage " + juce::String (n) + " MOD", continuous, 64.0f / 127.0f, "64" });

    all.push_back ({ "mod_out", "MOD OUT", 2, 0.0f, "Off" });
    all.push_back ({ "mod_cc", "MOD CC", continuous, 74.0f / 119.0f, "74" });
    all.push_back ({ "mod_glide", "MOD GLIDE", 2, 0.0f, "Off" });
    return all;
}

/** The VST3 parameter id the wrapper derives from a parameter id. */
juce::String vstParameterId (const juce::String& id)
{
    // hashCode() is signed. Clearing the top bit keeps the id within 0 to 0x7fffffff, since VST3
    // reserves the upper half for the host: a hash of -1 becomes 2147483647.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

/** The parameter ids in the order the LV2 bundle declares them writable. */
juce::StringArray lv2DeclaredOrder()
{
    const auto description = builtBundle (PluginFormat::lv2).getChildFile ("dsp.ttl").loadFileAsString();
    // In Turtle, commas separate the values of one property and a semicolon ends it, so the text
    // between the first patch:writable and the next semicolon is the list.
    const auto list = description.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);
    juce::StringArray ids;

    // trim() drops the white space around an entry, which would otherwise stay at the end of the
    // id: plug:stage1_pitch gives stage1_pitch. An entry without plug: gives an empty id, which
    // fails the comparison in the test.
    for (auto entry : juce::StringArray::fromTokens (list, ",", {}))
        ids.add (entry.trim().fromFirstOccurrenceOf ("plug:", false, false));

    return ids;
}
} // namespace

TEST_P (EveryFormatTest, ListsTheParametersInHostOrder)
{
    const auto expected = expectedParameters();
    // Stops here on a wrong count, before the loop below indexes 170 rows.
    ASSERT_EQ (expected.size(), 170u);

    juce::StringArray expectedIds;

    for (const auto& e : expected)
        expectedIds.add (e.id);

    if (isLv2())
    {
        // LV2 hosts order the parameters themselves; the bundle declares them in the plug-in's order.
        EXPECT_EQ (lv2DeclaredOrder(), expectedIds);
    }
    else
    {
        const auto& parameters = host.plugin().getParameters();
        ASSERT_GT (parameters.size(), 170);
        EXPECT_EQ (parameters[170]->getName (100), "Bypass");   // the wrapper's own parameters follow ours
    }

    for (int index = 0; index < 170; ++index)
    {
        const auto& e = expected[(size_t) index];
        SCOPED_TRACE ("index " + juce::String (index) + ", " + e.id);
        const auto* parameter = dynamic_cast<const juce::HostedAudioProcessorParameter*> (host.findParameter (e.id));
        ASSERT_NE (parameter, nullptr);

        // The adjacent literals join before the id is added: des:, the plug-in's URI, a colon,
        // then the id. VST3 has the hashed number instead.
        EXPECT_EQ (parameter->getParameterID(), isLv2() ? "des:" QUORVA_LV2_URI ":" + e.id : vstParameterId (e.id));
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getNumSteps(), e.steps);
        // The tolerance allows for the rounding of fractions such as 60/127, which a float can't
        // hold exactly.
        EXPECT_NEAR (parameter->getDefaultValue(), e.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100),
                   isLv2() && e.lv2DefaultText.isNotEmpty() ? e.lv2DefaultText : e.defaultText);
        EXPECT_NEAR (parameter->getValue(), e.defaultValue, 1.0e-6f);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST_P (EveryFormatTest, ParametersSetByIdReachThePlugin)
{
    // Each edit shows in the notes: 1/8T pulses last 8000 samples at 120 bpm, 48 kHz.
    ASSERT_TRUE (host.setParameter ("global_rate", juce::String ("1/8T")));
    // A text is given as the host shows it and a float as the plain value, not the normalised one:
    // 0.5 below is the gate, 127 the velocity.
    ASSERT_TRUE (host.setParameter ("stage3_pitch", juce::String ("64")));
    ASSERT_TRUE (host.setParameter ("stage2_on", juce::String ("off")));
    ASSERT_TRUE (host.setParameter ("stage1_gate", 0.5f));
    ASSERT_TRUE (host.setParameter ("stage4_velocity", 127.0f));
    ASSERT_TRUE (host.setParameter ("transpose_step2", -24.0f));
    // Unknown ids and texts are refused. The notes 8000 samples apart show that the refused 1/7
    // left 1/8T in place.
    EXPECT_FALSE (host.setParameter ("stage9_pitch", 60.0f));
    EXPECT_FALSE (host.setParameter ("global_rate", juce::String ("1/7")));

    const auto events = host.play (8 * 8000);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 7u);

    const std::vector<std::pair<juce::int64, int>> expectedOns { { 0, 60 }, { 16000, 64 }, { 24000, 60 }, { 32000, 60 },
                                                                 { 40000, 60 }, { 48000, 60 }, { 56000, 60 } };
    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_EQ (ons[i].sample, expectedOns[i].first) << i;
        EXPECT_EQ (ons[i].message.getNoteNumber(), expectedOns[i].second) << i;
    }

    // The third note is stage 4's, since stage 2 has none.
    EXPECT_EQ (ons[2].message.getVelocity(), 127);

    // The first stage's note lasts half its pulse; the second stage is off and sends nothing.
    std::vector<juce::int64> offsBeforeStage3;

    for (const auto& event : events)
        if (event.message.isNoteOff() && event.sample < 16000)
            offsBeforeStage3.push_back (event.sample);

    EXPECT_EQ (offsBeforeStage3, (std::vector<juce::int64> { 4000 }));

    // Bar 2 plays the second transpose step: its first note (stage 5) sounds two octaves down.
    host.play (4 * 24000 - 8 * 8000);
    // 96000 samples are twelve pulses, eight for the first round and four of the second, so stage
    // 5 is next: 60 - 24 = 36.
    const auto bar2 = noteOns (host.play (8000));
    ASSERT_EQ (bar2.size(), 1u);
    EXPECT_EQ (bar2[0].sample, 4 * 24000);
    EXPECT_EQ (bar2[0].message.getNoteNumber(), 36);
}

TEST_P (EveryFormatTest, SwingHumanizeAndChannelReachThePlugin)
{
    // Swing 75 at "1/16" moves every second note half a pulse later; channel 9 carries everything.
    ASSERT_TRUE (host.setParameter ("global_swing", 75.0f));
    ASSERT_TRUE (host.setParameter ("global_humanize", 20.0f));
    ASSERT_TRUE (host.setParameter ("global_channel", 9.0f));

    const auto events = host.play (8 * 6000);
    const auto ons = noteOns (events);
    ASSERT_EQ (ons.size(), 8u);
    std::set<int> velocities;

    for (size_t i = 0; i < ons.size(); ++i)
    {
        // The odd indexes are the swung notes: note 1 is due at 6000 + 3000 = 9000.
        EXPECT_EQ (ons[i].sample, (juce::int64) i * 6000 + (i % 2 == 1 ? 3000 : 0)) << i;
        EXPECT_GE (ons[i].message.getVelocity(), 80);
        EXPECT_LE (ons[i].message.getVelocity(), 120);
        velocities.insert (ons[i].message.getVelocity());
    }

    // A single velocity would pass the range check above, but would mean that humanize changed
    // nothing.
    EXPECT_GT (velocities.size(), 1u);

    // Takes in more than the notes; a message without a channel reads as 0 and fails.
    for (const auto& event : events)
        EXPECT_EQ (event.message.getChannel(), 9) << event.message.getDescription();
}
} // namespace quorva::test
