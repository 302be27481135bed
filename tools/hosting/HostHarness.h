#pragma once

#include "common/HostDocument.h"
#include "processor/MidiFileWriter.h"
#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace quorva::hosting
{
/** What the host reports to the plug-in for the next block. */
struct Transport
{
    enum class Report
    {
        full,        // play state, song position, tempo and sample time
        noPlayHead,  // the instance gets no play head at all
        noPosition,  // a play head that has no position to give
        noPpq,       // a position without a song position in quarter notes
        onChange     // the full position, but only in blocks where the transport did something
                     // else than play on from the last block (as LV2 hosts send it)
    };

    Report report = Report::full;
    bool playing = true;
    double ppq = 0.0;
    double bpm = 120.0;
    bool reportsTempo = true;   // false: the position leaves the tempo out, as some LV2 hosts' reports do
    juce::int64 timeInSamples = 0;
};

/** The events the harness collects are those the clip render and the MIDI file writer take. */
using quorva::MidiEvent;

/** The maker's and the processor class's entries in the module's factory. */
struct FactoryInfo
{
    juce::String vendor, url, className, category, subCategories, classVendor, version, sdkVersion;
};

/** The plug-in formats the harness hosts. */
enum class PluginFormat { vst3, lv2 };

/** The format of a bundle, by its name: ".lv2" is an LV2 bundle, anything else a VST3 one. */
PluginFormat formatOfBundle (const juce::File& bundle);

/** Loads a built .vst3 or .lv2 bundle in-process, the way a host does, and drives it block by
    block. An LV2 bundle is loaded alone, through a private folder that links to it: neither the
    plug-ins installed in the user's home nor the bundle's neighbours are read, so that no other
    copy can stand in for the bundle asked for. */
class HostHarness
{
public:
    HostHarness();
    ~HostHarness();

    /** Loads the bundle's plug-in and prepares it. On failure (also for a sample rate or block
        size that `prepare` refuses), `error` says why. */
    bool load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

    juce::AudioPluginInstance& plugin()                  { return *instance; }
    PluginFormat getFormat() const                       { return pluginFormat; }
    const juce::PluginDescription& description() const  { return pluginDescription; }
    double getSampleRate() const                         { return sampleRate; }
    int getBlockSize() const                             { return blockSize; }

    /** Re-prepares the loaded instance, as a host does when its audio settings change. False,
        with the instance left as it was, for a sample rate that is not positive or a block size
        below 1. */
    bool prepare (double newSampleRate, int newBlockSize);

    Transport transport;

    /** One block at the current transport; events carry offsets inside the block. A block longer
        than the prepared size (or negative) is refused, as a host may not send one: nothing is
        played and no events come back. */
    std::vector<MidiEvent> processBlock (int numSamples, const juce::MidiBuffer& incoming = {});

    /** Plays blocks of the prepared size from the current transport onwards, moving the song
        position and the sample time with the tempo; events carry the transport's sample time.
        `incoming` (in time order, at samples counted as the events that come back) reaches the
        plug-in in the blocks that hold them; events outside the time played are left out. */
    std::vector<MidiEvent> play (juce::int64 numSamples, const std::vector<MidiEvent>& incoming = {});

    /** Stops the transport where it is, as a host does, and plays one block of the prepared size
        so that the plug-in ends what still sounds; events carry the transport's sample time. */
    std::vector<MidiEvent> stop();

    /** The host's parameter for one of the plug-in's parameter ids; null for an unknown id. An
        LV2 host lists the parameters in an order of its own. */
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    /** Sets a parameter by its id to a plain value (clamped to its range); it reaches the plug-in
        at the start of its next block. False for an unknown id. */
    bool setParameter (const juce::String& id, float plainValue);

    /** Sets a parameter from text: a number, or a choice or switch text. False for an unknown id
        or a text the parameter cannot take. */
    bool setParameter (const juce::String& id, const juce::String& valueText);

    /** Bypasses the plug-in from its next block on, or ends the bypass, through the host's bypass
        parameter (VST3: the wrapper's "Bypass"; LV2: the plug-in's enable port). False when the
        host offers none. */
    bool setBypassed (bool bypassed);

    /** The plug-in's own state bytes, without the host's document around them. */
    juce::MemoryBlock getPluginState();

    /** Loads the plug-in's own state bytes, wrapped the way the host stores them. */
    void setPluginState (const juce::MemoryBlock& pluginState);

    /** Program names: for VST3 the module's program lists, read through its unit interface; for
        LV2 the plug-in's presets. */
    juce::StringArray getProgramNames();

    /** Reads the factory of the loaded VST3 module. False for LV2 or when the module has no such
        entries. */
    bool readFactoryInfo (FactoryInfo& info) const;

    /** An AS PLAYED clip from the loaded instance's own recording. */
    struct PlayedClip
    {
        juce::MemoryBlock midiFile;   // empty when nothing played
        int bars = 0;
        juce::uint64 lostEvents = 0;
    };

    /** The last `bars` bars the instance played (all it keeps when `bars` < 1), taken through
        the module's own entry point; nothing when the module has none. Between blocks only. */
    std::optional<PlayedClip> asPlayedClip (int bars) const;

    /** Has the instance take in what it recorded, as its timer does in a host that runs a
        message loop; false when the module cannot be asked. Between blocks only. */
    bool drainPlayedRecording() const;

private:
    struct PlayHead;

    bool createInstance (const juce::File& bundle, double newSampleRate, int newBlockSize, juce::String& error);
    void findHostedParameters();
    bool isContinuationOfLastBlock() const;
    /** A function the loaded module exports; null when it has none. */
    void* findModuleFunction (const char* name) const;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    PluginFormat pluginFormat = PluginFormat::vst3;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::File bundleFile;
    juce::File lv2Folder;   // holds only a link to the LV2 bundle, while the plug-in lives
    mutable std::unique_ptr<juce::DynamicLibrary> module;   // the loaded module's binary, opened once more
    juce::PluginDescription pluginDescription;
    std::unique_ptr<PlayHead> playHead;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> hostedParameters;   // in the plug-in's own order
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::optional<Transport> afterLastBlock;   // where the last block's transport played on to
    bool reportThisBlock = true;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

/** A decimal number taking the whole text (surrounding white space allowed). */
std::optional<double> parseNumber (const juce::String& text);

/** The plain value a parameter text stands for: a number within the parameter's range, or for
    choices and switches one of their texts. */
std::optional<float> parsePlainValue (const ParameterDefinition& definition, const juce::String& text);

/** The normalised value the host sends for a plain value, clamped and snapped to the range. */
float plainToNormalised (const ParameterDefinition& definition, float plainValue);
} // namespace quorva::hosting
