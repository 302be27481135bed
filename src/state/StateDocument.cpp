#include "DocumentReader.h"
#include "PatternElement.h"
#include "ValueEncoding.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <algorithm>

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

    void readRootAttributes (const juce::XmlElement& root, GlobalSettings& g)
    {
        g.accentAmount = readInt (root, "accentAmount", g.accentAmount, 0, 64);
        g.accumulatorMode = readInt (root, "accumulatorMode", g.accumulatorMode, 0, 1);
        g.transposeLength = readInt (root, "transposeLength", g.transposeLength, 1, 8);
        g.transposeRate = readInt (root, "transposeRate", g.transposeRate, 0, 3);
        g.scaleQuantize = readBool (root, "scaleQuantize", g.scaleQuantize);
        g.scaleRoot = readInt (root, "scaleRoot", g.scaleRoot, 0, 11);
        g.scaleType = readInt (root, "scaleType", g.scaleType, 0, 12);
        g.pitchRangeLow = readInt (root, "pitchRangeLow", g.pitchRangeLow, 0, 127);
        g.pitchRangeHigh = readInt (root, "pitchRangeHigh", g.pitchRangeHigh, 0, 127);

        if (g.pitchRangeHigh < g.pitchRangeLow)
            std::swap (g.pitchRangeLow, g.pitchRangeHigh);

        g.slewEnabled = readBool (root, "slewEnabled", g.slewEnabled);
        g.slewTimeMs = readFloat (root, "slewTimeMs", g.slewTimeMs, 0.0f, 2000.0f);
        g.slewCurveMode = readInt (root, "slewCurveMode", g.slewCurveMode, 0, 3);
        g.memoryChainEnabled = readBool (root, "memoryChainEnabled", g.memoryChainEnabled);
    }

    /** Transpose, MemoryChainStep and MemorySlot children, in document order. The chain and the
        slots start empty: a document replaces them whole. */
    void readChildren (const juce::XmlElement& root, GlobalSettings& g, const Pattern& currentPattern,
                       SlotContent (&slots)[numMemorySlots])
    {
        std::fill (std::begin (g.chainSlot), std::end (g.chainSlot), 0);
        std::fill (std::begin (g.chainRepeats), std::end (g.chainRepeats), 1);

        for (auto* child : root.getChildIterator())
        {
            const auto& tag = child->getTagName();

            if (tag == "Transpose")
            {
                if (const int step = readIndex (*child, stageCountMax); step >= 0)
                    g.transposeSteps[step] = readInt (*child, "value", g.transposeSteps[step], -24, 24);
            }
            else if (tag == "MemoryChainStep")
            {
                if (const int step = readIndex (*child, stageCountMax); step >= 0)
                {
                    g.chainSlot[step] = readInt (*child, "slot", 0, 0, 6);
                    g.chainRepeats[step] = readInt (*child, "repeats", 1, 1, 8);
                }
            }
            else if (tag == "MemorySlot")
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
            }
        }
    }
} // namespace

//==============================================================================
void StageSequencerAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    const auto values = model.capture();
    const auto& g = values.globals;

    juce::XmlElement root ("StageSequencerState");
    root.setAttribute ("version", 14);
    root.setAttribute ("currentPresetName", getCurrentPresetName());

    writePatternElement (*root.createNewChildElement ("CurrentPattern"), values.pattern);

    root.setAttribute ("accentAmount", g.accentAmount);
    root.setAttribute ("accumulatorMode", g.accumulatorMode);
    root.setAttribute ("transposeLength", g.transposeLength);
    root.setAttribute ("transposeRate", g.transposeRate);

    for (int step = 0; step < stageCountMax; ++step)
    {
        auto* transpose = root.createNewChildElement ("Transpose");
        transpose->setAttribute ("index", step);
        transpose->setAttribute ("value", g.transposeSteps[step]);
    }

    writeBool (root, "scaleQuantize", g.scaleQuantize);
    root.setAttribute ("scaleRoot", g.scaleRoot);
    root.setAttribute ("scaleType", g.scaleType);
    root.setAttribute ("pitchRangeLow", g.pitchRangeLow);
    root.setAttribute ("pitchRangeHigh", g.pitchRangeHigh);
    writeBool (root, "slewEnabled", g.slewEnabled);
    root.setAttribute ("slewTimeMs", (double) g.slewTimeMs);
    root.setAttribute ("slewCurveMode", g.slewCurveMode);
    writeBool (root, "memoryChainEnabled", g.memoryChainEnabled);

    for (int step = 0; step < stageCountMax; ++step)
    {
        auto* chainStep = root.createNewChildElement ("MemoryChainStep");
        chainStep->setAttribute ("index", step);
        chainStep->setAttribute ("slot", std::clamp (g.chainSlot[step], 0, 6));
        chainStep->setAttribute ("repeats", std::clamp (g.chainRepeats[step], 1, 8));
    }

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

void StageSequencerAudioProcessor::setStateInformation (const void* data, int size)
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

    readRootAttributes (*root, values.globals);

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
}
} // namespace quorva
