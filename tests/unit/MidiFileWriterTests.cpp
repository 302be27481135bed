// The clip render and the MIDI file writer that quorva-render and the editor's export share,
// read back by the framework's reader.

#include "processor/ClipRender.h"
#include "processor/StageSequencerAudioProcessor.h"

#include <gtest/gtest.h>

namespace quorva::test
{
namespace
{
/** A tempo as a fraction, so that ticks can be worked out in whole numbers. */
struct Tempo
{
    // The two parts stay apart because a tempo such as 93.7 has no exact double, while 937 / 10
    // loses nothing.
    juce::int64 numerator, denominator;
    double bpm() const   { return (double) numerator / (double) denominator; }
};

/** The tick of a sample at 960 per quarter note, rounded half up, in whole numbers. */
juce::int64 exactTick (juce::int64 sample, Tempo tempo, juce::int64 sampleRate)
{
    // Sample 4500 at 120 bpm and 48000 Hz gives 17280000 over a divisor of 96000, so tick 180.
    // Both sides carry a factor of 2 so that divisor / 2 is a whole number and the half added for
    // rounding is exact.
    const auto twiceTicks = 2 * sample * tempo.numerator * 16;   // 960 ticks / 60 s
    const auto divisor = 2 * sampleRate * tempo.denominator;
    return (twiceTicks + divisor / 2) / divisor;
}

std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message)
{
    // Two pointers cannot become bytes, so the braces pick the range constructor and copy the
    // message's raw bytes.
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

juce::MidiFile readMidiFile (const juce::MemoryBlock& bytes)
{
    juce::MidiFile midiFile;
    // The stream reads the block in place, without a copy, so the block has to outlive it. It
    // does, as the stream ends with this function.
    juce::MemoryInputStream stream (bytes, false);

    // A failed read ends as a file without tracks, so the callers' checks on the track count stop
    // the test before they touch track 0.
    if (! midiFile.readFrom (stream))
        midiFile.clear();

    return midiFile;
}
} // namespace

TEST (MidiFileWriter, PlacesEventsOnTicksWithTheTempo)
{
    // As a render collects them from blocks of 512: each message keeps the time stamp its block
    // gave it, the offset inside that block.
    const auto collected = [] (juce::int64 sample, juce::MidiMessage message)
    {
        // Sample 192000 is a multiple of 512, so the last note-off carries time stamp 0. A writer
        // that placed events by the message's own time stamp would put it at the start of the
        // clip.
        message.setTimeStamp ((double) (sample % 512));
        return MidiEvent { sample, message };
    };

    // Three events share sample 6000. Their order has to survive writing and reading: the old note
    // ends, the bend returns to its centre, then the new note starts.
    const std::vector<MidiEvent> events { collected (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)),
                                          collected (4500, juce::MidiMessage::pitchWheel (1, 9000)),
                                          collected (6000, juce::MidiMessage::noteOff (1, 60)),
                                          collected (6000, juce::MidiMessage::pitchWheel (1, 8192)),
                                          collected (6000, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100)),
                                          collected (192000, juce::MidiMessage::noteOff (1, 64)) };

    // A tempo event stores microseconds per quarter note in 24 bits, at most 16777215, and 60 s /
    // 3.5 is about 17142857.
    EXPECT_TRUE (midiFileBytes (events, 3.5, 48000.0, 192000).isEmpty());   // slower than a tempo event holds
    const auto read = readMidiFile (midiFileBytes (events, 120.0, 48000.0, 192000));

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
    EXPECT_EQ (bytesOf (timeSignature), (std::vector<juce::uint8> { 0xff, 0x58, 0x04, 4, 2, 24, 8 }));

    std::vector<std::pair<double, juce::String>> channelEvents;

    for (const auto* holder : *read.getTrack (0))
        if (! holder->message.isMetaEvent())
            channelEvents.emplace_back (holder->message.getTimeStamp(), holder->message.getDescription());

    // At 120 bpm and 48000 Hz a quarter note is 24000 samples, so a tick is 25 samples: 4500 / 25
    // = 180 and 6000 / 25 = 240. The last event sits on the clip's end, 192000 / 25 = 7680, and is
    // still written.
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

TEST (MidiFileWriter, RenderedClipHoldsEveryEventAtTheTickOfItsSample)
{
    struct Render
    {
        Tempo tempo;
        juce::int64 sampleRate;
        int blockSize;
        void (*setUp) (StageSequencerAudioProcessor&);
    };

    // In the second and third cases the tempo and sample rate do not divide evenly, so ticks need
    // rounding, and blocks of 333 and 7 samples move the block borders against the beat.
    const Render renders[] {
        { { 120, 1 }, 48000, 512, [] (StageSequencerAudioProcessor&) {} },
        { { 937, 10 }, 44100, 333, [] (StageSequencerAudioProcessor& p)
          {
              p.setGlobalValue (GlobalValueType::rate, 0);   // "1/8"
              p.setStageToggle (1, StageToggleType::slide, true);
              p.setStageValue (1, StageValueType::pitch, 67);
              p.setStageToggle (3, StageToggleType::slide, true);
              p.setStageValue (3, StageValueType::pitch, 55);
              p.setStageValue (4, StageValueType::ratchet, 3);
              p.setStageToggle (5, StageToggleType::tie, true);
              p.setStageToggle (6, StageToggleType::slide, true);
              p.setStageValue (6, StageValueType::pitch, 72);
          } },
        { { 343, 2 }, 96000, 7, [] (StageSequencerAudioProcessor& p)
          {
              p.setGlobalValue (GlobalValueType::rate, 6);   // "1/16T"
              p.setStageToggle (2, StageToggleType::slide, true);
              p.setStageValue (2, StageValueType::pitch, 48);
          } },
    };

    for (const auto& render : renders)
    {
        SCOPED_TRACE (juce::String (render.tempo.bpm()) + " bpm, " + juce::String (render.sampleRate) + " Hz, blocks of "
                      + juce::String (render.blockSize));
        StageSequencerAudioProcessor processor;
        render.setUp (processor);

        const ClipRenderSettings settings { render.tempo.bpm(), (double) render.sampleRate, render.blockSize, 2 };
        processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
        processor.prepareToPlay (settings.sampleRate, settings.blockSize);
        const auto events = renderClip (processor, settings);
        // The processor must not keep a pointer to a play head once the render is over, since one
        // made for the render would be gone.
        EXPECT_EQ (processor.getPlayHead(), nullptr);

        const auto length = settings.endSample();
        // The clip is 8 quarter notes long. At 93.7 bpm and 44100 Hz that is about 225912.49
        // samples, rounded to 225912.
        EXPECT_EQ (length, (juce::int64) std::llround ((double) render.sampleRate * 60.0 / render.tempo.bpm() * 8.0));

        const auto midiFile = readMidiFile (midiFileBytes (events, settings.bpm, settings.sampleRate, length));
        ASSERT_EQ (midiFile.getTimeFormat(), 960);
        ASSERT_EQ (midiFile.getNumTracks(), 1);
        const auto& track = *midiFile.getTrack (0);

        std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> expected, written;

        // These ticks come from whole-number arithmetic, so they cannot share a rounding error
        // with arithmetic done in doubles from settings.bpm.
        for (const auto& event : events)
            expected.emplace_back (exactTick (event.sample, render.tempo, render.sampleRate), bytesOf (event.message));

        for (const auto* holder : track)
            if (! holder->message.isMetaEvent())
                written.emplace_back ((juce::int64) holder->message.getTimeStamp(), bytesOf (holder->message));

        EXPECT_EQ (written, expected);

        // The render has what can go wrong: events at block starts and inside blocks, several at one
        // sample, and the slides' trains of bends.
        const auto atBlockStart = std::count_if (events.begin(), events.end(), [&] (const auto& e) { return e.sample % render.blockSize == 0; });
        // Comparing neighbours is enough while the events are in sample order.
        const auto atOneSample = std::adjacent_find (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample == b.sample; });
        EXPECT_GT (atBlockStart, 0);
        EXPECT_LT (atBlockStart, (long) events.size());
        EXPECT_NE (atOneSample, events.end());

        const auto& first = track.getEventPointer (0)->message;
        const auto& second = track.getEventPointer (1)->message;
        const auto& last = track.getEventPointer (track.getNumEvents() - 1)->message;
        EXPECT_EQ (bytesOf (first), (std::vector<juce::uint8> { 0xff, 0x58, 0x04, 4, 2, 24, 8 }));
        EXPECT_TRUE (second.isTempoMetaEvent());
        // The file holds whole microseconds, so 60 / 93.7 = 0.6403415... s cannot come back
        // exactly.
        EXPECT_NEAR (second.getTempoSecondsPerQuarterNote(), 60.0 / render.tempo.bpm(), 1.0e-6);
        EXPECT_TRUE (last.isEndOfTrackMetaEvent());
        // The track ends at the clip's length and not at its last event, so silence at the end of
        // a clip is kept. At 93.7 bpm sample 225912 is tick 7679.98, which rounds to 7680.
        EXPECT_EQ ((juce::int64) last.getTimeStamp(), exactTick (length, render.tempo, render.sampleRate));
    }
}
} // namespace quorva::test
