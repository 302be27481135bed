#pragma once

#include <cstdint>

namespace quorva
{
/** The keys held on the keyboard that plays the sequencer, in the order they were pressed.
    Fixed storage: pressing and releasing never allocate, and each is bounded by 128 steps. */
class HeldKeys
{
public:
    /** A key pressed again while held moves to the top: it is now the most recent one. */
    void press (int note) noexcept;
    void release (int note) noexcept;
    void releaseAll() noexcept;

    bool isHeld (int note) const noexcept       { return isNote (note) && held[note]; }
    bool empty() const noexcept                 { return count == 0; }
    int size() const noexcept                   { return count; }

    /** The most recently pressed key still held, or -1. */
    int latest() const noexcept                 { return count > 0 ? order[count - 1] : -1; }

private:
    static bool isNote (int note) noexcept      { return note >= 0 && note < 128; }

    bool held[128] {};
    uint8_t order[128] {};
    int count = 0;
};

/** Which (channel, note) pairs had their note-on taken from the MIDI stream, so that their
    note-off is taken too and no note can hang downstream. Channels count from 1. */
class ConsumedKeys
{
public:
    void mark (int channel, int note) noexcept;
    bool contains (int channel, int note) const noexcept;
    /** True, and forgets the pair, when its note-on was taken. */
    bool take (int channel, int note) noexcept;
    bool any() const noexcept                   { return count > 0; }

private:
    static bool isKey (int channel, int note) noexcept   { return channel >= 1 && channel <= 16 && note >= 0 && note < 128; }

    uint32_t bits[16][4] {};
    int count = 0;
};

/** The farthest a key moves the pattern, in semitones. */
constexpr int maxKeyOffset = 48;

/** The transposition a key gives: its distance from the reference key, within ±maxKeyOffset. */
int keyOffsetFor (int key, int referenceKey) noexcept;

/** True when a message on `channel` (1..16) comes from the key channel setting (0 is omni). */
constexpr bool isOnKeyChannel (int channel, int keyChannelSetting) noexcept
{
    return keyChannelSetting == 0 || channel == keyChannelSetting;
}
} // namespace quorva
