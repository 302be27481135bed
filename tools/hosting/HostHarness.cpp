#include "HostHarness.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <charconv>
#include <cmath>

namespace quorva::hosting
{
namespace
{
    juce::String fromVst (const Steinberg::char16* text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    bool isPlayable (double sampleRate, int blockSize)
    {
        return std::isfinite (sampleRate) && sampleRate > 0.0 && blockSize > 0;
    }

    std::optional<float> withinRange (const ParameterDefinition& definition, double value)
    {
        // Compared as the parameter stores it, so that a typed "0.05" matches a minimum of 0.05f.
        const auto plain = (float) value;

        if (plain < definition.minValue || plain > definition.maxValue)
            return {};

        return plain;
    }
} // namespace

//==============================================================================
struct HostHarness::PlayHead : juce::AudioPlayHead
{
    explicit PlayHead (const Transport& t) : transport (t) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (transport.report == Transport::Report::noPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (transport.playing);
        info.setTimeInSamples (transport.timeInSamples);
        info.setBpm (transport.bpm);

        if (transport.report != Transport::Report::noPpq)
            info.setPpqPosition (transport.ppq);

        return info;
    }

    const Transport& transport;
};

HostHarness::HostHarness() : playHead (std::make_unique<PlayHead> (transport)) {}

HostHarness::~HostHarness() = default;

bool HostHarness::load (const juce::File& bundle, double newSampleRate, int newBlockSize, juce::String& error)
{
    if (! bundle.isDirectory())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }

    if (! isPlayable (newSampleRate, newBlockSize))
    {
        error = "cannot play at " + juce::String (newSampleRate) + " Hz in blocks of " + juce::String (newBlockSize) + " samples";
        return false;
    }

    pluginDescription = *types.getFirst();
    instance = format.createInstanceFromDescription (pluginDescription, newSampleRate, newBlockSize, error);

    if (instance == nullptr)
    {
        error = "cannot create the plug-in from " + bundle.getFullPathName() + (error.isEmpty() ? juce::String() : ": " + error);
        return false;
    }

    bundleFile = bundle;
    return prepare (newSampleRate, newBlockSize);
}

bool HostHarness::prepare (double newSampleRate, int newBlockSize)
{
    if (instance == nullptr || ! isPlayable (newSampleRate, newBlockSize))
        return false;

    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    audio.setSize (juce::jmax (1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
    return true;
}

std::vector<MidiEvent> HostHarness::processBlock (int numSamples, const juce::MidiBuffer& incoming)
{
    if (numSamples < 0 || numSamples > blockSize)
        return {};

    instance->setPlayHead (transport.report == Transport::Report::noPlayHead ? nullptr : playHead.get());

    juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), numSamples);
    block.clear();
    midi = incoming;

    instance->processBlock (block, midi);

    std::vector<MidiEvent> events;

    for (const auto metadata : midi)
        events.push_back ({ metadata.samplePosition, metadata.getMessage() });

    return events;
}

std::vector<MidiEvent> HostHarness::play (juce::int64 numSamples)
{
    const auto startPpq = transport.ppq;
    const auto startTime = transport.timeInSamples;
    const auto quartersPerSample = transport.bpm / (60.0 * sampleRate);
    std::vector<MidiEvent> events;

    for (juce::int64 done = 0; done < numSamples;)
    {
        if (transport.playing)
        {
            transport.timeInSamples = startTime + done;
            transport.ppq = startPpq + (double) done * quartersPerSample;
        }

        const auto length = (int) juce::jmin ((juce::int64) blockSize, numSamples - done);

        for (auto& event : processBlock (length))
            events.push_back ({ startTime + done + event.sample, std::move (event.message) });

        done += length;
    }

    if (transport.playing)
    {
        transport.timeInSamples = startTime + numSamples;
        transport.ppq = startPpq + (double) numSamples * quartersPerSample;
    }

    return events;
}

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
    const auto index = findParameterIndex (id);

    if (index < 0)
        return false;

    instance->getParameters()[index]->setValue (plainToNormalised (parameterTable()[(size_t) index], plainValue));
    return true;
}

bool HostHarness::setParameter (const juce::String& id, const juce::String& valueText)
{
    const auto index = findParameterIndex (id);

    if (index < 0)
        return false;

    const auto plain = parsePlainValue (parameterTable()[(size_t) index], valueText);
    return plain.has_value() && setParameter (id, *plain);
}

juce::MemoryBlock HostHarness::getPluginState()
{
    juce::MemoryBlock hostState, pluginState;
    instance->getStateInformation (hostState);
    extractPluginState (hostState, pluginState);
    return pluginState;
}

void HostHarness::setPluginState (const juce::MemoryBlock& pluginState)
{
    const auto hostState = wrapPluginState (pluginState);
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::StringArray HostHarness::getProgramNames()
{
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

            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (fromVst (name));
        }
    }

    return names;
}

bool HostHarness::readFactoryInfo (FactoryInfo& info) const
{
    const auto binaries = bundleFile.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

    if (binaries.isEmpty())
        return false;

    // The module is already loaded by the format; this only takes another reference to it.
    juce::DynamicLibrary module;

    if (! module.open (binaries.getFirst().getFullPathName()))
        return false;

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
    const auto getFactory = reinterpret_cast<GetFactory> (module.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
        return false;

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

    if (end - begin > 1 && *begin == '+' && begin[1] != '-')
        ++begin;

    double value = 0.0;
    const auto [stop, status] = std::from_chars (begin, end, value, std::chars_format::fixed);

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
            auto index = definition.choices.indexOf (trimmed);

            if (index < 0)
                index = definition.choices.indexOf (trimmed, true);

            if (index >= 0)
                return (float) index;

            break;
        }

        case ParameterKind::toggle:
        {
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
} // namespace quorva::hosting
