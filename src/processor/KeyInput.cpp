/*
 * Keeps held keys in press order beside a lookup table, and packs consumed channel and note pairs
 * into bits with a running count. Notes or channels outside the range change nothing in either
 * set.
 */
#include "KeyInput.h"

#include <algorithm>

namespace quorva
{
void HeldKeys::press (int note) noexcept
{
    if (! isNote (note))
        return;

    // Taking the note out first keeps it in the order at most once, so the 128 slots cannot
    // overflow.
    release (note);
    held[note] = true;
    order[count++] = (uint8_t) note;
}

void HeldKeys::release (int note) noexcept
{
    if (! isHeld (note))
        return;

    held[note] = false;
    auto* const end = order + count;
    auto* const at = std::find (order, end, (uint8_t) note);
    std::copy (at + 1, end, at);
    --count;
}

void HeldKeys::releaseAll() noexcept
{
    for (int i = 0; i < count; ++i)
        held[order[i]] = false;

    count = 0;
}

void ConsumedKeys::mark (int channel, int note) noexcept
{
    if (! isKey (channel, note))
        return;

    // Note 61 on channel 2 is bit 29 of bits[1][1].
    auto& word = bits[channel - 1][note >> 5];
    const uint32_t bit = 1u << (note & 31);

    // Marking a pair twice counts once, as a single take clears it.
    if ((word & bit) == 0)
        ++count;

    word |= bit;
}

bool ConsumedKeys::contains (int channel, int note) const noexcept
{
    return isKey (channel, note) && (bits[channel - 1][note >> 5] & (1u << (note & 31))) != 0;
}

bool ConsumedKeys::take (int channel, int note) noexcept
{
    if (! contains (channel, note))
        return false;

    bits[channel - 1][note >> 5] &= ~(1u << (note & 31));
    --count;
    return true;
}

int keyOffsetFor (int key, int referenceKey) noexcept
{
    return std::clamp (key - referenceKey, -maxKeyOffset, maxKeyOffset);
}
} // namespace quorva
