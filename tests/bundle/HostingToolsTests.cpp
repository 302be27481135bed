// The pieces of the host harness and quorva-render that need no plug-in.

#include "BundleTestSupport.h"
#include "hosting/MidiFileExport.h"

namespace quorva::test
{
namespace
{
const ParameterDefinition& definition (const char* id)
{
    return parameterTable()[(size_t) findParameterIndex (id)];
}
} // namespace

TEST (ParameterText, GivesPlainValuesAndRefusesWhatTheParameterCannotTake)
{
    struct Case { const char* id; const char* text; std::optional<float> plain; };

    const Case cases[] {
        { "stage3_pitch",        "64",        64.0f },
        { "stage3_pitch",        " 127 ",     127.0f },
        { "stage3_pitch",        "128",       std::nullopt },
        { "stage3_pitch",        "60.5",      std::nullopt },
        { "stage3_pitch",        "C4",        std::nullopt },
        { "stage3_pitch",        "0x40",      std::nullopt },
        { "stage3_pitch",        "6.4e1",     std::nullopt },
        { "stage3_pitch",        "+64",       64.0f },
        { "stage1_acc_amount",   "-8",        -8.0f },
        { "stage1_acc_amount",   "-9",        std::nullopt },
        { "stage1_gate",         "0.05",      0.05f },
        { "stage1_gate",         "0.04",      std::nullopt },
        { "stage1_gate",         ".5",        0.5f },
        { "stage1_gate",         "0x.8p0",    std::nullopt },
        { "stage1_probability",  "0",         0.0f },
        { "stage1_probability",  "",          std::nullopt },
        { "global_rate",         "1/8T",      5.0f },
        { "global_rate",         "1/8t",      5.0f },
        { "global_rate",         "11",        11.0f },
        { "global_rate",         "12",        std::nullopt },
        { "global_rate",         "1/7",       std::nullopt },
        { "transpose_rate",      "1/4",       0.0f },
        { "scale_type",          "Natural Minor", 2.0f },
        { "chain_step1_memory",  "M6",        6.0f },
        { "scale_on",            "on",        1.0f },
        { "scale_on",            "Off",       0.0f },
        { "scale_on",            "1",         1.0f },
        { "scale_on",            "0.5",       std::nullopt },
        { "scale_on",            "yes",       std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hosting::parsePlainValue (definition (c.id), c.text), c.plain) << c.id << " = '" << c.text << "'";
}

TEST (HostState, WrapsAndUnwrapsThePluginBytes)
{
    const char bytes[] = "\x56\x43\x32\x21 plug-in bytes";
    const juce::MemoryBlock own (bytes, sizeof (bytes) - 1);
    juce::MemoryBlock unwrapped;

    ASSERT_TRUE (hosting::extractPluginState (hosting::wrapPluginState (own), unwrapped));
    EXPECT_EQ (unwrapped, own);

    EXPECT_FALSE (hosting::extractPluginState (own, unwrapped));
}

TEST (MidiFileExport, PlacesEventsOnTicksWithTheTempo)
{
    // As the harness collects them from blocks of 512: each message keeps the time stamp its
    // block gave it, the offset inside that block.
    const auto collected = [] (juce::int64 sample, juce::MidiMessage message)
    {
        message.setTimeStamp ((double) (sample % 512));
        return hosting::MidiEvent { sample, message };
    };

    const std::vector<hosting::MidiEvent> events { collected (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)),
                                                   collected (4500, juce::MidiMessage::pitchWheel (1, 9000)),
                                                   collected (6000, juce::MidiMessage::noteOff (1, 60)),
                                                   collected (6000, juce::MidiMessage::pitchWheel (1, 8192)),
                                                   collected (6000, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100)),
                                                   collected (192000, juce::MidiMessage::noteOff (1, 64)) };

    const auto file = juce::File::createTempFile (".mid");
    EXPECT_FALSE (hosting::writeMidiFile (events, 3.5, 48000.0, 192000, file));   // slower than a tempo event holds
    EXPECT_FALSE (file.exists());
    ASSERT_TRUE (hosting::writeMidiFile (events, 120.0, 48000.0, 192000, file));
    const auto read = readMidiFile (file);
    file.deleteFile();

    EXPECT_EQ (read.getTimeFormat(), 960);
    ASSERT_EQ (read.getNumTracks(), 1);

    juce::MidiMessageSequence tempos;
    read.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_DOUBLE_EQ (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 0.5);

    // 4/4 with the standard 24 MIDI clocks per click and 8 thirty-second notes per quarter note.
    juce::MidiMessageSequence timeSignatures;
    read.findAllTimeSigEvents (timeSignatures);
    ASSERT_EQ (timeSignatures.getNumEvents(), 1);
    const auto& timeSignature = timeSignatures.getEventPointer (0)->message;
    EXPECT_EQ (juce::MemoryBlock (timeSignature.getRawData(), (size_t) timeSignature.getRawDataSize()),
               juce::MemoryBlock ("\xff\x58\x04\x04\x02\x18\x08", 7));

    std::vector<std::pair<double, juce::String>> channelEvents;

    for (const auto* holder : *read.getTrack (0))
        if (! holder->message.isMetaEvent())
            channelEvents.emplace_back (holder->message.getTimeStamp(), holder->message.getDescription());

    const std::vector<std::pair<double, juce::String>> expected {
        { 0.0,    events[0].message.getDescription() },
        { 180.0,  events[1].message.getDescription() },
        { 240.0,  events[2].message.getDescription() },
        { 240.0,  events[3].message.getDescription() },
        { 240.0,  events[4].message.getDescription() },
        { 7680.0, events[5].message.getDescription() },
    };
    EXPECT_EQ (channelEvents, expected);
}
} // namespace quorva::test
