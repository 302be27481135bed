/*
 * Plays host to a built VST3 or LV2 bundle: loads it through JUCE's plug-in formats, runs it block
 * by block against a transport the caller sets, and reads or changes its parameters, state and
 * programs. `load` comes first: it creates the instance, maps the plug-in's parameter indexes to
 * the hosted parameters and prepares the buffers. `play` and `stop` both go through
 * `processBlock`, where the plug-in reads the shared `transport` through the play head. Where the
 * two formats differ, as in state documents and parameter names, the methods branch on
 * `pluginFormat`. Some calls bypass JUCE and look up exported functions in the module itself.
 */
#include "HostHarness.h"
#include "processor/PlayedClipEntry.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorva::hosting
{
namespace
{
    // The text has to end with a zero, as VST3's String128 names do. The cast only changes the
    // name of the 16-bit character type.
    juce::String fromVst (const Steinberg::char16* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // NaN and infinity are refused along with zero and negative values, since the sample rate is a
    // divisor in the song position arithmetic.
    bool isPlayable (double sampleRate, int blockSize)
    {
        return std::isfinite (sampleRate) && sampleRate > 0.0 && blockSize > 0;
    }

    /** Points HOME at an empty folder while it lives, so that what looks in "~" finds nothing. */
    class ScopedEmptyHome
    {
    public:
        // The old HOME is copied into a string before setenv replaces it, because the pointer from
        // getenv need not stay valid afterwards. The change holds for the whole process, not just
        // for this thread.
        ScopedEmptyHome()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorva-home", {}, false)),
              previous (std::getenv ("HOME") != nullptr ? std::optional<std::string> (std::getenv ("HOME")) : std::nullopt)
        {
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        // A HOME that was not set before is removed again, not left behind as an empty text.
        ~ScopedEmptyHome()
        {
            if (previous.has_value())
                setenv ("HOME", previous->c_str(), 1);
            else
                unsetenv ("HOME");

            folder.deleteRecursively();
        }

    private:
        juce::File folder;
        std::optional<std::string> previous;
    };

    /** JUCE's LV2 host reads the default plug-in folders (the user's "~/.lv2" first) as it is
        made; it is made here with an empty home. */
    std::unique_ptr<juce::AudioPluginFormat> makeLv2Format()
    {
        // The format is constructed before this local is destroyed, so its constructor sees the
        // empty folder and the caller gets the real HOME back.
        const ScopedEmptyHome emptyHome;
        return std::make_unique<juce::LV2PluginFormat>();
    }

    /** The URI of the plug-in an LV2 bundle's manifest describes; empty when it names none. */
    juce::String lv2PluginUri (const juce::File& bundle)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        const auto type = manifest.indexOf ("a lv2:Plugin");

        if (type < 0)
            return {};

        // Works on the text alone: the subject is the last <...> before the type, so `<urn:x> a
        // lv2:Plugin` gives urn:x. A missing manifest reads as empty text and has already returned
        // above.
        const auto head = manifest.substring (0, type);
        const auto open = head.lastIndexOfChar ('<');
        const auto close = head.lastIndexOfChar ('>');
        return open >= 0 && close > open ? head.substring (open + 1, close) : juce::String();
    }

    /** The release an LV2 bundle's plug-in declares ("doap:revision"); empty when it names none. */
    juce::String lv2Revision (const juce::File& bundle)
    {
        // The first file that mentions the property decides, and the first quoted text after it is
        // the result. Subfolders are not searched.
        for (const auto& data : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        {
            const auto text = data.loadFileAsString();
            const auto at = text.indexOf ("doap:revision");

            if (at >= 0)
                return text.substring (at).fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        }

        return {};
    }

    /** Where the plug-in's own bytes sit in an LV2 host's saved state: a base64 text under the
        plug-in's "StateString" property. An empty range when there is none. */
    juce::Range<int> lv2StateText (const juce::String& hostState)
    {
        const auto property = hostState.indexOf ("StateString>");

        if (property < 0)
            return {};

        // The range covers the characters between the quotes, the end not included: quotes at 40
        // and 60 give 41 to 60. Two quotes side by side give an empty range, which callers treat
        // like a missing property.
        const auto open = hostState.indexOfChar (property, '"');
        const auto close = open >= 0 ? hostState.indexOfChar (open + 1, '"') : -1;
        return close > open ? juce::Range<int> (open + 1, close) : juce::Range<int>();
    }

    std::optional<float> withinRange (const ParameterDefinition& definition, double value)
    {
        // Compared as the parameter stores it, so that a typed "0.05" matches a minimum of 0.05f.
        const auto plain = (float) value;

        // Both ends of the range are allowed. A value outside is refused, not clamped, so the
        // caller can tell that it was not taken.
        if (plain < definition.minValue || plain > definition.maxValue)
            return {};

        return plain;
    }
} // namespace

//==============================================================================
struct HostHarness::PlayHead : juce::AudioPlayHead
{
    // Holds references to the harness's own members, so whatever the caller changes in `transport`
    // shows in the next block without being passed on.
    PlayHead (const Transport& t, const bool& report) : transport (t), reportThisBlock (report) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // No position at all is something else than a position with gaps: below, tempo and song
        // position are left unset one by one, as hosts do that report only part of it.
        if (transport.report == Transport::Report::noPosition || ! reportThisBlock)
            return {};

        PositionInfo info;
        info.setIsPlaying (transport.playing);
        info.setTimeInSamples (transport.timeInSamples);
        if (transport.reportsTempo)
            info.setBpm (transport.bpm);

        if (transport.report != Transport::Report::noPpq)
            info.setPpqPosition (transport.ppq);

        return info;
    }

    const Transport& transport;
    const bool& reportThisBlock;
};

HostHarness::HostHarness() : playHead (std::make_unique<PlayHead> (transport, reportThisBlock)) {}

HostHarness::~HostHarness()
{
    // The instance goes first: an LV2 plug-in was loaded by way of the temporary folder that the
    // next line removes.
    instance.reset();
    lv2Folder.deleteRecursively();   // the link, never the bundle it points to
}

PluginFormat formatOfBundle (const juce::File& bundle)
{
    return bundle.hasFileExtension ("lv2") ? PluginFormat::lv2 : PluginFormat::vst3;
}

// The bundle and the settings are checked before anything changes, so those failures leave a
// plug-in loaded earlier in place. Once createInstance starts, the earlier one is gone, even if
// the new one fails to load.
bool HostHarness::load (const juce::File& bundle, double newSampleRate, int newBlockSize, juce::String& error)
{
    const auto formatName = formatOfBundle (bundle) == PluginFormat::lv2 ? juce::String ("LV2") : juce::String ("VST3");

    if (! bundle.isDirectory())
    {
        error = "no " + formatName + " bundle at " + bundle.getFullPathName();
        return false;
    }

    if (! isPlayable (newSampleRate, newBlockSize))
    {
        error = "cannot play at " + juce::String (newSampleRate) + " Hz in blocks of " + juce::String (newBlockSize) + " samples";
        return false;
    }

    if (! createInstance (bundle, newSampleRate, newBlockSize, error))
        return false;

    bundleFile = bundle;
    // Drops the library opened for the previous bundle. The next findModuleFunction opens the one
    // that belongs to `bundleFile`.
    module.reset();
    findHostedParameters();
    return prepare (newSampleRate, newBlockSize);
}

// Fills a table indexed by the plug-in's own parameter order. Entries the host does not offer stay
// null, which findParameter passes on to its callers.
void HostHarness::findHostedParameters()
{
    hostedParameters.assign ((size_t) numParameters, nullptr);
    const auto& hosted = instance->getParameters();

    for (int index = 0; index < hosted.size(); ++index)
    {
        if (pluginFormat == PluginFormat::vst3)
        {
            // A VST3 host keeps the plug-in's order and names parameters by a hash of their ids.
            if (index < numParameters)
                hostedParameters[(size_t) index] = hosted[index];

            continue;
        }

        // JUCE's LV2 host names a parameter by its URI, the plug-in's URI and ":" and the id.
        const auto* parameter = dynamic_cast<const juce::HostedAudioProcessorParameter*> (hosted[index]);
        // An id ending in ":swing" is looked up as "swing". Parameters that are not in the
        // plug-in's own table give -1 and are left out.
        const auto own = parameter != nullptr ? findParameterIndex (parameter->getParameterID().fromLastOccurrenceOf (":", false, false)) : -1;

        if (own >= 0)
            hostedParameters[(size_t) own] = hosted[index];
    }
}

juce::AudioProcessorParameter* HostHarness::findParameter (const juce::String& id) const
{
    const auto index = findParameterIndex (id);
    // The size check also covers the time before a successful load, when the table is still empty.
    return index >= 0 && (size_t) index < hostedParameters.size() ? hostedParameters[(size_t) index] : nullptr;
}

// Leaves `instance` null on every failure, with the reason in `error`. Preparing it to play is
// left to the caller.
bool HostHarness::createInstance (const juce::File& bundle, double newSampleRate, int newBlockSize, juce::String& error)
{
    instance.reset();
    lv2Folder.deleteRecursively();
    pluginFormat = formatOfBundle (bundle);
    juce::String identifier = bundle.getFullPathName();

    if (pluginFormat == PluginFormat::lv2)
    {
        // LV2 hosts load every bundle in the folders they search: this one holds only ours.
        lv2Folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quorva-lv2", {}, false);
        lv2Folder.createDirectory();
        bundle.createSymbolicLink (lv2Folder.getChildFile (bundle.getFileName()), false);

        // An LV2 plug-in is found by its URI, not by its path, and among the bundles the format
        // has read. The folder is therefore searched before the types are asked for below.
        format = makeLv2Format();
        identifier = lv2PluginUri (bundle);
        format->searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), false);
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
    }

    juce::OwnedArray<juce::PluginDescription> types;

    // A bundle without a readable URI skips the lookup and ends in the same "no plug-in found"
    // error.
    if (identifier.isNotEmpty())
        format->findAllTypesForFile (types, identifier);

    if (types.isEmpty())
    {
        error = "no " + format->getName() + " plug-in found in " + bundle.getFullPathName();
        return false;
    }

    pluginDescription = *types.getFirst();

    // JUCE's LV2 host leaves the version empty; hosts read it from the bundle's description.
    if (pluginFormat == PluginFormat::lv2 && pluginDescription.version.isEmpty())
        pluginDescription.version = lv2Revision (bundle);

    instance = format->createInstanceFromDescription (pluginDescription, newSampleRate, newBlockSize, error);

    if (instance == nullptr)
    {
        error = "cannot create the plug-in from " + bundle.getFullPathName() + (error.isEmpty() ? juce::String() : ": " + error);
        return false;
    }

    return true;
}

// May be called again on a loaded plug-in to change rate or block size. The values kept here are
// the ones that processBlock and play calculate with.
bool HostHarness::prepare (double newSampleRate, int newBlockSize)
{
    if (instance == nullptr || ! isPlayable (newSampleRate, newBlockSize))
        return false;

    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    afterLastBlock.reset();   // a host reports its transport again to a plug-in prepared anew
    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    // JUCE processes in place, so the buffer needs as many channels as the larger of inputs and
    // outputs. At least one is kept for a plug-in that has no audio at all.
    audio.setSize (juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
    return true;
}

// Runs one block and returns the events left in the MIDI buffer, their positions counted from the
// start of the block. A block longer than the prepared size is refused with an empty result. The
// transport is not moved: that is up to the caller, as play does.
std::vector<MidiEvent> HostHarness::processBlock (int numSamples, const juce::MidiBuffer& incoming)
{
    if (numSamples < 0 || numSamples > blockSize)
        return {};

    instance->setPlayHead (transport.report == Transport::Report::noPlayHead ? nullptr : playHead.get());
    // Has to come before the next line, which overwrites the position that
    // isContinuationOfLastBlock compares with.
    reportThisBlock = transport.report != Transport::Report::onChange || ! isContinuationOfLastBlock();
    afterLastBlock = transport;

    if (transport.playing)
    {
        afterLastBlock->timeInSamples += numSamples;
        // Where the transport should stand at the next block: 512 samples at 120 BPM and 48000 Hz
        // are 512 * 120 / (60 * 48000), about 0.0213 quarter notes. While stopped, the expected
        // position is the present one.
        afterLastBlock->ppq += (double) numSamples * transport.bpm / (60.0 * sampleRate);
    }

    // A view of the requested length on memory set aside in prepare. It is cleared because the
    // block before left its output there.
    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), numSamples);
    block.clear();
    // One buffer serves as input and output: the plug-in reads these events and leaves its own in
    // the same place.
    midi = incoming;

    instance->processBlock (block, midi);

    std::vector<MidiEvent> events;

    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });

    return events;
}

bool HostHarness::isContinuationOfLastBlock() const
{
    // A song position within a millionth of a quarter note: what blocks of doubles add up to.
    return afterLastBlock.has_value() && transport.playing == afterLastBlock->playing
        && transport.bpm == afterLastBlock->bpm && transport.timeInSamples == afterLastBlock->timeInSamples
        && std::abs (transport.ppq - afterLastBlock->ppq) < 1.0e-6;
}

// Plays a stretch in blocks and moves the transport along. Incoming events have to be sorted, and
// their positions count on the same scale as transport.timeInSamples, as do those of the events
// returned. Incoming events before the start or after the end of the stretch are not sent.
std::vector<MidiEvent> HostHarness::play (juce::int64 numSamples, const std::vector<MidiEvent>& incoming)
{
    const auto startPpq = transport.ppq;
    const auto startTime = transport.timeInSamples;
    const auto quartersPerSample = transport.bpm / (60.0 * sampleRate);
    std::vector<MidiEvent> events;
    size_t nextIncoming = 0;

    for (juce::int64 done = 0; done < numSamples;)
    {
        if (transport.playing)
        {
            transport.timeInSamples = startTime + done;
            // Worked out from the start of the stretch, not added up block by block, so rounding
            // errors do not pile up over a long run.
            transport.ppq = startPpq + (double) done * quartersPerSample;
        }

        // The last block takes what is left: 1000 samples in blocks of 512 make 512 and 488.
        const auto length = (int) juce::jmin ((juce::int64) blockSize, numSamples - done);
        const auto blockStart = startTime + done;
        juce::MidiBuffer blockInput;

        // The index carries on from block to block, so each event is looked at once. With a start
        // at 0 and blocks of 512, an event at 700 goes into the second block at 188. Events before
        // the block are passed over.
        for (; nextIncoming < incoming.size() && incoming[nextIncoming].sample < blockStart + length; ++nextIncoming)
            if (incoming[nextIncoming].sample >= blockStart)
                blockInput.addEvent (incoming[nextIncoming].message, (int) (incoming[nextIncoming].sample - blockStart));

        for (auto& event : processBlock (length, blockInput))
            events.push_back ({ blockStart + event.sample, std::move (event.message) });

        done += length;
    }

    // Leaves the transport at the end of the stretch, so that a following play goes on without a
    // jump.
    if (transport.playing)
    {
        transport.timeInSamples = startTime + numSamples;
        transport.ppq = startPpq + (double) numSamples * quartersPerSample;
    }

    return events;
}

// The plug-in learns of the stop from a block it processes, so one full block is run with the
// transport standing still. What it sends there is returned in song samples, like the events from
// play.
std::vector<MidiEvent> HostHarness::stop()
{
    transport.playing = false;
    auto events = processBlock (blockSize);

    for (auto& event : events)
        event.sample += transport.timeInSamples;

    return events;
}

bool HostHarness::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = findParameter (id);

    if (parameter == nullptr)
        return false;

    // Hosts speak in values from 0 to 1, so the plain value is converted first. The index is valid
    // here, because findParameter found the same id.
    parameter->setValue (plainToNormalised (parameterTable()[(size_t) findParameterIndex (id)], plainValue));
    return true;
}

// Returns false for an unknown id, for a text that is no value of this parameter or lies out of
// range, and for a parameter that the host does not offer.
bool HostHarness::setParameter (const juce::String& id, const juce::String& valueText)
{
    const auto index = findParameterIndex (id);

    if (index < 0)
        return false;

    const auto plain = parsePlainValue (parameterTable()[(size_t) index], valueText);
    return plain.has_value() && setParameter (id, *plain);
}

bool HostHarness::setBypassed (bool bypassed)
{
    auto* bypass = instance->getBypassParameter();

    if (bypass == nullptr)
        return false;

    bypass->setValue (bypassed ? 1.0f : 0.0f);
    return true;
}

// Gives the plug-in's own bytes without the document the host format wraps around them. The block
// is empty if an LV2 state holds none.
juce::MemoryBlock HostHarness::getPluginState()
{
    juce::MemoryBlock hostState, pluginState;
    instance->getStateInformation (hostState);

    if (pluginFormat == PluginFormat::lv2)
    {
        const auto text = hostState.toString();
        const auto range = lv2StateText (text);

        // This is JUCE's own base64 form, which begins with the byte count. It has to be paired
        // with toBase64Encoding, as in setPluginState; a standard encoder writes something else.
        if (! range.isEmpty())
            pluginState.fromBase64Encoding (text.substring (range.getStart(), range.getEnd()));

        return pluginState;
    }

    extractPluginState (hostState, pluginState);
    return pluginState;
}

void HostHarness::setPluginState (const juce::MemoryBlock& pluginState)
{
    if (pluginFormat == PluginFormat::lv2)
    {
        // The host's own saved state with the plug-in's bytes put in place of those it holds.
        juce::MemoryBlock current;
        instance->getStateInformation (current);
        const auto text = current.toString();
        const auto range = lv2StateText (text);

        // Without a place to put the bytes nothing is sent, and the plug-in keeps its state.
        if (range.isEmpty())
            return;

        const auto hostState = text.replaceSection (range.getStart(), range.getLength(), pluginState.toBase64Encoding());
        // The size is given in UTF-8 bytes without the closing zero, not in characters.
        instance->setStateInformation (hostState.toRawUTF8(), (int) hostState.getNumBytesAsUTF8());
        return;
    }

    const auto hostState = wrapPluginState (pluginState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::StringArray HostHarness::getProgramNames()
{
    if (pluginFormat == PluginFormat::lv2)
    {
        juce::StringArray presets;

        for (int program = 0; program < instance->getNumPrograms(); ++program)
            presets.add (instance->getProgramName (program));

        return presets;
    }

    // JUCE has no direct call for the VST3 component; it hands it to a visitor. The instance keeps
    // owning it, so the pointer is used within this call and not stored.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override   { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentFinder finder;
    instance->getExtensions (finder);

    juce::StringArray names;

    if (finder.component == nullptr)
        return names;

    // Asks the component for the interface and releases it on return. The pointer is null if the
    // component has no unit information.
    Steinberg::FUnknownPtr<Steinberg::Vst::IUnitInfo> units (finder.component);

    if (units == nullptr)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};

        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};

            // A program whose name cannot be read is left out, so a position in the result equals
            // the program number only when every name was read.
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (fromVst (name));
        }
    }

    return names;
}

// Reads what the module says about itself through its exported factory. False for LV2, for a
// module without the newer factory interface and for one without an audio effect class; vendor and
// url may already be filled in that last case.
bool HostHarness::readFactoryInfo (FactoryInfo& info) const
{
    if (pluginFormat != PluginFormat::vst3)
        return false;

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
    const auto getFactory = reinterpret_cast<GetFactory> (findModuleFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
        return false;

    // GetPluginFactory returns a reference that belongs to the caller. The `false` takes it over
    // without adding another, so it is released exactly once.
    const Steinberg::IPtr<Steinberg::IPluginFactory> factory (getFactory(), false);
    const Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2 (factory);

    if (factory == nullptr || factory2 == nullptr)
        return false;

    Steinberg::PFactoryInfo factoryInfo {};

    if (factory->getFactoryInfo (&factoryInfo) != Steinberg::kResultOk)
        return false;

    info.vendor = factoryInfo.vendor;
    info.url = factoryInfo.url;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 classInfo {};

        // A factory can also list other classes, such as an edit controller. The first audio
        // effect is the one described.
        if (factory2->getClassInfo2 (i, &classInfo) == Steinberg::kResultOk
            && juce::String (classInfo.category) == kVstAudioEffectClass)
        {
            info.className = classInfo.name;
            info.category = classInfo.category;
            info.subCategories = classInfo.subCategories;
            info.classVendor = classInfo.vendor;
            info.version = classInfo.version;
            info.sdkVersion = classInfo.sdkVersion;
            return true;
        }
    }

    return false;
}

//==============================================================================
std::optional<double> parseNumber (const juce::String& text)
{
    // Decimal only: an optional sign, digits and a decimal point; no exponent, no hexadecimal.
    const auto utf8 = text.trim().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    // std::from_chars does not accept a leading plus, so it is stepped over. In "+-5" it stays and
    // makes the parse fail, where skipping it would have given -5.
    if (end - begin > 1 && *begin == '+' && begin[1] != '-')
        ++begin;

    double value = 0.0;
    const auto [stop, status] = std::from_chars (begin, end, value, std::chars_format::fixed);

    // The whole text has to be used up: "1e3" stops at the e and is refused. The words for
    // infinity and NaN do parse, so they are caught by the last test.
    if (begin == end || status != std::errc() || stop != end || ! std::isfinite (value))
        return {};

    return value;
}

std::optional<float> parsePlainValue (const ParameterDefinition& definition, const juce::String& text)
{
    const auto trimmed = text.trim();

    switch (definition.kind)
    {
        case ParameterKind::choice:
        {
            // An exact match wins over one that ignores case, in case two choices differ in
            // nothing else. Names also come before numbers: a choice called "2" is found by name,
            // and a text that matches no name is read as an index below.
            auto index = definition.choices.indexOf (trimmed);

            if (index < 0)
                index = definition.choices.indexOf (trimmed, true);

            if (index >= 0)
                return (float) index;

            break;
        }

        case ParameterKind::toggle:
        {
            // Words are handled here; "1" and "0" go on to the number parsing below.
            if (trimmed.equalsIgnoreCase ("on") || trimmed.equalsIgnoreCase ("true"))
                return 1.0f;

            if (trimmed.equalsIgnoreCase ("off") || trimmed.equalsIgnoreCase ("false"))
                return 0.0f;

            break;
        }

        case ParameterKind::integer:
        case ParameterKind::floating:
            break;
    }

    const auto number = parseNumber (trimmed);

    // Choices, toggles and integers need a whole number: "2.0" passes and "2.5" does not.
    if (! number.has_value() || (definition.kind != ParameterKind::floating && std::floor (*number) != *number))
        return {};

    return withinRange (definition, *number);
}

float plainToNormalised (const ParameterDefinition& definition, float plainValue)
{
    // The plug-in's own parameter object does the mapping, so host and plug-in agree on every step.
    const auto parameter = createParameter (definition);
    return parameter->convertTo0to1 (plainValue);
}
// Opens the module on first use and keeps it until the next load. Returns null if the bundle has
// no binary or the function is not exported, so callers test the result before calling.
void* HostHarness::findModuleFunction (const char* name) const
{
    if (module == nullptr)
    {
        const auto folder = pluginFormat == PluginFormat::vst3 ? bundleFile.getChildFile ("Contents") : bundleFile;
        const auto binaries = folder.findChildFiles (juce::File::findFiles, pluginFormat == PluginFormat::vst3, "*.so");

        // The module is already loaded by the format; this only takes another reference to it.
        module = std::make_unique<juce::DynamicLibrary>();

        if (! binaries.isEmpty())
            module->open (binaries.getFirst().getFullPathName());
    }

    return module->getFunction (name);
}

std::optional<HostHarness::PlayedClip> HostHarness::asPlayedClip (int bars) const
{
    const auto entry = reinterpret_cast<playedClipEntry::ClipEntry> (findModuleFunction (playedClipEntry::clipEntryName));
    PlayedClip clip;

    // A lambda without captures turns into the plain function pointer the entry expects; the clip
    // travels as `context`. The bytes are copied during the call, so they need not outlive it.
    const auto receive = [] (void* context, const void* bytes, std::size_t size, int clipBars, unsigned long long lost)
    {
        auto& target = *static_cast<PlayedClip*> (context);
        target.midiFile.replaceAll (bytes, size);
        target.bars = clipBars;
        target.lostEvents = lost;
    };

    // The null test comes first, so a missing function is not called. A zero result means there is
    // no clip.
    if (entry == nullptr || entry (bars, receive, &clip) == 0)
        return {};

    return clip;
}

// False stands both for a module without this function and for a call that returned 0.
bool HostHarness::drainPlayedRecording() const
{
    const auto entry = reinterpret_cast<playedClipEntry::DrainEntry> (findModuleFunction (playedClipEntry::drainEntryName));
    return entry != nullptr && entry() != 0;
}
} // namespace quorva::hosting
