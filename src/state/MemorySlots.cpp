#include "GlobalFields.h"
#include "PatternElement.h"
#include "../processor/StageSequencerAudioProcessor.h"

#include <chrono>
#include <thread>

namespace quorva
{
namespace
{
    bool isSlot (int slot) noexcept     { return slot >= 0 && slot < numMemorySlots; }
    uint32_t slotBit (int slot) noexcept { return 1u << slot; }
} // namespace

//============================================================================== message thread
void StageSequencerAudioProcessor::lockMemories() noexcept
{
    // A load that found the lock taken is taken up at the next block: that block gets the lock
    // first. A host that stops sending blocks lets the writer go on after a while.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 50;

    while (playback.loadIsDue() && juce::Time::getMillisecondCounter() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::microseconds (100));

    // The audio thread holds the lock only while it writes one pattern, so a short spin nearly always wins.
    for (int attempt = 0;; ++attempt)
    {
        int32_t expected = 0;

        if (memoryLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;

        if (attempt >= 20)
            std::this_thread::yield();
    }
}

void StageSequencerAudioProcessor::writeMemoryPattern (int slot, const Pattern& pattern) noexcept
{
    lockMemories();
    memoryPatterns[slot] = pattern;
    unlockMemories();
}

bool StageSequencerAudioProcessor::parseMemoryText (const juce::String& text, Pattern& out) const
{
    out = capturePattern();
    return readMemoryText (text, out);
}

void StageSequencerAudioProcessor::storeMemory (int slot)
{
    if (! isSlot (slot))
        return;

    const auto pattern = capturePattern();
    writeSlotContent (slot, { createMemoryElement (pattern)->toString(), pattern, true });
    bumpRevision();
}

void StageSequencerAudioProcessor::clearMemory (int slot)
{
    if (! isSlot (slot))
        return;

    writeSlotContent (slot, {});
    resetChainPlayback();
    bumpRevision();
}

void StageSequencerAudioProcessor::queueMemoryLoad (int slot)
{
    if (! hasMemory (slot))
        return;

    markPresetEdited();

    if (isSequencerPlaying())
    {
        pendingMemoryLoad.exchange (slot);
        return;
    }

    // Stopped, no cycle start comes to take the load: the pattern changes now, and a load queued
    // while it played gives way to this one.
    pendingMemoryLoad.exchange (-1);
    const ScopedBulkWrite bulkWrite (*this);

    if ((memoryMask.load() & slotBit (slot)) != 0)
        installPattern (memoryPatterns[slot], true);
}

bool StageSequencerAudioProcessor::copyMemory (int slot)
{
    if (! isSlot (slot))
        return false;

    const juce::ScopedLock sl (memoryTextLock);
    Pattern validated;
    clipboardIsValid = memoryText[slot].isNotEmpty() && parseMemoryText (memoryText[slot], validated);
    memoryClipboard = clipboardIsValid ? memoryText[slot] : juce::String();
    return clipboardIsValid;
}

bool StageSequencerAudioProcessor::pasteMemory (int slot)
{
    if (! isSlot (slot))
        return false;

    Pattern pattern;

    {
        const juce::ScopedLock sl (memoryTextLock);

        if (! clipboardIsValid || memoryClipboard.isEmpty())
            return false;

        if (! parseMemoryText (memoryClipboard, pattern))
        {
            clipboardIsValid = false;
            return false;
        }

        writeSlotContent (slot, { memoryClipboard, pattern, true });
    }

    resetChainPlayback();
    applyPattern (pattern, true);
    markPresetEdited();
    bumpRevision();
    return true;
}

bool StageSequencerAudioProcessor::hasMemory (int slot) const
{
    return getMemoryText (slot).isNotEmpty();
}

bool StageSequencerAudioProcessor::clipboardValid() const
{
    const juce::ScopedLock sl (memoryTextLock);
    return clipboardIsValid;
}

juce::String StageSequencerAudioProcessor::getMemoryText (int slot) const
{
    if (! isSlot (slot))
        return {};

    const juce::ScopedLock sl (memoryTextLock);
    return memoryText[slot];
}

//============================================================================== audio thread
bool StageSequencerAudioProcessor::tryLoadMemory (int slot) noexcept
{
    if (! isSlot (slot) || (memoryMask.load() & slotBit (slot)) == 0)
        return false;

    // A message-thread bulk write holds the lock: the engine takes the load up at the next block.
    int32_t expected = 0;
    loadFoundLockTaken = ! memoryLock.compare_exchange_strong (expected, 1, std::memory_order_acquire);

    if (loadFoundLockTaken)
        return false;

    // Checked again under the lock: a clear that ran since the first check has emptied the slot.
    const bool playable = (memoryMask.load() & slotBit (slot)) != 0;

    if (playable)
        installPattern (memoryPatterns[slot], false);

    unlockMemories();
    return playable;
}

int StageSequencerAudioProcessor::nextChainStep (int from) const noexcept
{
    const auto mask = memoryMask.load();

    for (int k = 1; k <= numChainSteps; ++k)
    {
        const int step = ((from + k) % numChainSteps + numChainSteps) % numChainSteps;
        const int memory = model.chainSlot[step];

        if (memory >= 1 && memory <= numMemorySlots && (mask & slotBit (memory - 1)) != 0)
            return step;
    }

    return -1;
}

bool StageSequencerAudioProcessor::advanceChain() noexcept
{
    if (! model.memoryChainEnabled)
        return false;

    const int current = playback.chainStepIndex;
    const bool started = current >= 0 && current < numChainSteps;

    if (started && playback.chainRepeatCounter < chainRepeatsField.clamped (model.chainRepeats[current]))
    {
        playback.chainRepeatCounter = playback.chainRepeatCounter + 1;
        playback.chainRepeatCount.exchange (playback.chainRepeatCounter);
        return false;
    }

    const int step = nextChainStep (started ? current : -1);

    if (step < 0 || ! tryLoadMemory (model.chainSlot[step] - 1))
        return false;

    playback.chainStepIndex = step;
    playback.chainRepeatCounter = 1;
    playback.chainPlayingStep.exchange (step);
    playback.chainRepeatCount.exchange (1);
    return true;
}
} // namespace quorva
