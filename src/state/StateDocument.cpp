#include "DocumentReader.h"
#include "GlobalFields.h"
#include "PatternElement.h"
#include "ValueEncoding.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <algorithm>
#include <cstring>

namespace quorva
{
namespace
{
    /** One memory slot as a state document carries it. */
    struct SlotContent
    {
        juce::String text;
        Pattern pattern;
        bool playable = false;
    };

    void readRootAttributes (const juce::XmlElement& root, ModelValues& values, bool withInstanceSettings)
    {
        forEachGlobalField ([&] (const auto& field)
        {
            using Field = std::decay_t<decltype (field)>;

            if constexpr (! isPatternSetting<Field>)
            {
                if (field.staysWithInstance && ! withInstanceSettings)
                    return;

                auto& value = valueIn (field, values);
                const auto fallback = valueWhenMissing (field, value);

                if constexpr (std::is_same_v<typename Field::PlainType, bool>)
                    value = readBool (root, field.attribute, fallback);
                else if constexpr (std::is_same_v<typename Field::PlainType, float>)
                    value = readFloat (root, field.attribute, fallback, field.lo, field.hi);
                else
                    value = readInt (root, field.attribute, fallback, field.lo, field.hi);
            }
        });

        auto& g = values.globals;

        if (g.pitchRangeHigh < g.pitchRangeLow)
            std::swap (g.pitchRangeLow, g.pitchRangeHigh);
    }

    void writeRootAttributes (juce::XmlElement& root, const ModelValues& values, bool withInstanceSettings)
    {
        forEachGlobalField ([&] (const auto& field)
        {
            using Field = std::decay_t<decltype (field)>;

            if constexpr (! isPatternSetting<Field>)
            {
                if (field.staysWithInstance && ! withInstanceSettings)
                    return;

                const auto value = valueIn (field, values);

                if constexpr (std::is_same_v<typename Field::PlainType, bool>)
                    writeBool (root, field.attribute, value);
                else if constexpr (std::is_same_v<typename Field::PlainType, float>)
                    root.setAttribute (field.attribute, (double) value);
                else
                    root.setAttribute (field.attribute, (int) value);
            }
        });
    }

    /** One child element per step for each tag, the steps in order, the tags in the order of the
        step fields. */
    void writeStepElements (juce::XmlElement& root, const GlobalSettings& g)
    {
        forEachGlobalStepField ([&] (const GlobalStepField& opening)
        {
            if (! opensStepElement (opening))
                return;

            for (int step = 0; step < stageCountMax; ++step)
            {
                auto* element = root.createNewChildElement (opening.tag);
                element->setAttribute ("index", step);

                forEachGlobalStepField ([&] (const GlobalStepField& field)
                {
                    if (std::strcmp (field.tag, opening.tag) == 0)
                        element->setAttribute (field.attribute, field.clamped ((g.*field.plain)[step]));
                });
            }
        });
    }

    /** Transpose, MemoryChainStep and MemorySlot children, in document order. The chain and the
        slots start empty: a document replaces them whole. */
    void readChildren (const juce::XmlElement& root, GlobalSettings& g, const Pattern& currentPattern,
                       SlotContent (&slots)[numMemorySlots])
    {
        forEachGlobalStepField ([&] (const GlobalStepField& field)
        {
            if (field.replacedWhole)
                std::fill (std::begin (g.*field.plain), std::end (g.*field.plain), field.initial);
        });

        for (auto* child : root.getChildIterator())
        {
            const auto& tag = child->getTagName();

            if (tag == "MemorySlot")
            {
                if (const int slot = readIndex (*child, numMemorySlots); slot >= 0)
                {
                    // The slot keeps the text it would have had if the pattern had been stored
                    // here: the document parser rewrites line breaks, and text that leaves values
                    // to the current pattern would paste differently from what the slot plays.
                    auto& content = slots[slot];
                    content.pattern = currentPattern;
                    content.playable = readMemoryText (child->getAllSubText().trim(), content.pattern);
                    content.text = content.playable ? createMemoryElement (content.pattern)->toString() : juce::String();
                }

                continue;
            }

            forEachGlobalStepField ([&] (const GlobalStepField& field)
            {
                if (tag != field.tag)
                    return;

                if (const int step = readIndex (*child, stageCountMax); step >= 0)
                {
                    auto& value = (g.*field.plain)[step];
                    value = readInt (*child, field.attribute, field.replacedWhole ? field.initial : value, field.lo, field.hi);
                }
            });
        }
    }
} // namespace

//==============================================================================
void StageSequencerAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    writeState (destination, true);
}

void StageSequencerAudioProcessor::setStateInformation (const void* data, int size)
{
    readState (data, size, true);
}

void StageSequencerAudioProcessor::getPresetState (juce::MemoryBlock& destination)
{
    writeState (destination, false);
}

void StageSequencerAudioProcessor::setPresetState (const void* data, int size)
{
    readState (data, size, false);
}

void StageSequencerAudioProcessor::writeState (juce::MemoryBlock& destination, bool withInstanceSettings)
{
    const auto values = model.capture();

    juce::XmlElement root ("StageSequencerState");
    root.setAttribute ("version", 14);
    root.setAttribute ("currentPresetName", getCurrentPresetName());

    writePatternElement (*root.createNewChildElement ("CurrentPattern"), values.pattern);
    writeRootAttributes (root, values, withInstanceSettings);
    writeStepElements (root, values.globals);

    {
        const juce::ScopedLock sl (memoryTextLock);

        for (int slot = 0; slot < numMemorySlots; ++slot)
        {
            if (memoryText[slot].isEmpty())
                continue;

            auto* memorySlot = root.createNewChildElement ("MemorySlot");
            memorySlot->setAttribute ("index", slot);
            memorySlot->addTextElement (memoryText[slot]);
        }
    }

    copyXmlToBinary (root, destination);
}

void StageSequencerAudioProcessor::readState (const void* data, int size, bool withInstanceSettings)
{
    const auto root = parseStateBlock (data, size);

    if (root == nullptr)
        return;

    const auto& tag = root->getTagName();

    if (tag != "StageSequencerMemory" && tag != "StageSequencerState")
        return;

    // A load queued before belongs to the pattern being replaced; at the next cycle start it
    // would throw the loaded pattern away.
    pendingMemoryLoad.exchange (-1);
    playback.stopDue = true;

    if (tag == "StageSequencerMemory")
    {
        applyMemoryXml (*root);
        resetChainPlayback();
        return;
    }

    setCurrentPresetName (root->getStringAttribute ("currentPresetName"));

    // The whole document is read into one copy of the model and committed at once, so that a
    // block running meanwhile cannot pull stale parameter values over half a load.
    auto values = model.capture();
    bool patternLoaded = false;

    for (auto* child : root->getChildIterator())
    {
        if (child->getTagName() == "CurrentPattern")
        {
            patternLoaded = parseMemoryXml (*child, values.pattern);
            break;
        }
    }

    readRootAttributes (*root, values, withInstanceSettings);

    SlotContent slots[numMemorySlots];
    readChildren (*root, values.globals, values.pattern, slots);

    {
        const juce::ScopedLock sl (memoryTextLock);
        memoryMask.store (0);

        for (int slot = 0; slot < numMemorySlots; ++slot)
        {
            memoryText[slot] = slots[slot].text;

            if (slots[slot].playable)
            {
                writeMemoryPattern (slot, slots[slot].pattern);
                memoryMask.fetch_or (1u << slot);
            }
        }
    }

    commitModel (values);

    if (patternLoaded)
        restartPlayback();

    resetChainPlayback();
    bumpRevision();
}

juce::String StageSequencerAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock sl (presetNameLock);
    return currentPresetName;
}

void StageSequencerAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    // The name is saved as an attribute of the state document, which cannot carry control
    // characters: a name holding one would make the whole saved project unreadable.
    juce::String storable;

    for (const auto character : name)
        storable += character < 0x20 ? juce::juce_wchar ('_') : character;

    const juce::ScopedLock sl (presetNameLock);
    currentPresetName = storable;
    presetEdited.store (false);
}
} // namespace quorva
