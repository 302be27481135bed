#pragma once

#include "hosting/HostHarness.h"

#include <gtest/gtest.h>

namespace quorva::test
{
using hosting::PluginFormat;

inline juce::File builtBundle (PluginFormat format = PluginFormat::vst3)
{
    return juce::File (format == PluginFormat::lv2 ? QUORVA_TEST_LV2_BUNDLE : QUORVA_TEST_BUNDLE);
}

/** A Standard MIDI File read back by the framework's reader; no tracks when it cannot be read. */
inline juce::MidiFile readMidiFile (const juce::File& file)
{
    juce::MidiFile midiFile;
    juce::FileInputStream stream (file);

    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        midiFile.clear();

    return midiFile;
}

/** The pitches of the current pattern's stages in the plug-in's own state bytes; empty when
    the bytes hold no readable pattern. */
inline std::vector<int> stagePitchesOf (const juce::MemoryBlock& pluginState)
{
    std::vector<int> pitches;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());

    if (const auto* pattern = xml != nullptr ? xml->getChildByName ("CurrentPattern") : nullptr)
        for (const auto* stage : pattern->getChildWithTagNameIterator ("Stage"))
            pitches.push_back (stage->getIntAttribute ("pitch", -1));

    return pitches;
}

inline int firstStagePitchOf (const juce::MemoryBlock& pluginState)
{
    const auto pitches = stagePitchesOf (pluginState);
    return pitches.empty() ? -1 : pitches.front();
}

/** A fresh instance of the built VST3 module, loaded and prepared as a host does, transport
    playing from the start of the song at 120 bpm. */
class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        ASSERT_TRUE (host.load (builtBundle(), 48000.0, 512, error)) << error;
    }

    hosting::HostHarness host;
};

/** The same for each plug-in format: every test runs once through the VST3 module and once
    through the LV2 bundle. */
class EveryFormatTest : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        juce::String error;
        ASSERT_TRUE (host.load (builtBundle (format()), 48000.0, 512, error)) << error;
    }

    PluginFormat format() const   { return GetParam(); }
    bool isLv2() const            { return format() == PluginFormat::lv2; }

    hosting::HostHarness host;
};

/** The formats a test of every format runs through, named in the test names. */
inline const auto everyFormat = ::testing::Values (PluginFormat::vst3, PluginFormat::lv2);

inline std::string formatName (const ::testing::TestParamInfo<PluginFormat>& info)
{
    return info.param == PluginFormat::lv2 ? "LV2" : "VST3";
}

inline std::vector<hosting::MidiEvent> noteOns (const std::vector<hosting::MidiEvent>& events)
{
    std::vector<hosting::MidiEvent> result;

    for (const auto& event : events)
        if (event.message.isNoteOn())
            result.push_back (event);

    return result;
}

/** Checks that every note-off ends a sounding note and that no note is left sounding. */
inline void expectNotesBalanced (const std::vector<hosting::MidiEvent>& events)
{
    int sounding[16][128] = {};

    for (const auto& event : events)
    {
        const auto& message = event.message;

        if (! message.isNoteOnOrOff())
            continue;

        auto& count = sounding[message.getChannel() - 1][message.getNoteNumber()];

        if (message.isNoteOn())
            ++count;
        else if (--count < 0)
            ADD_FAILURE() << "note-off without a sounding note: " << message.getDescription() << " at " << event.sample;
    }

    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            EXPECT_LE (sounding[channel][note], 0) << "note " << note << " on channel " << channel + 1 << " left sounding";
}
} // namespace quorva::test
