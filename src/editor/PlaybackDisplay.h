#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quorva
{
/** The live values the panel painting shows: which stage glows and where, which transpose and
    chain cells are lit, and how many stage columns are active. The timer reads them once per
    tick; painting uses this copy, so a repaint always matches the region the tick invalidated. */
struct PlaybackDisplay
{
    int mainLength = 8;                 // clamped to 1..8
    int playingStage = -1;
    juce::Point<float> glowCentre;      // design units, under the playing stage's pitch thumb
    int transposeLength = 8;            // clamped to 1..8
    int transposeStep = -1;
    bool chainEnabled = false;
    int chainStep = -1, chainRepeatCount = 0, chainRepeatsOfStep = 1;
    bool sequencerPlaying = false;

    bool showsGlow() const noexcept                 { return playingStage >= 0 && playingStage < mainLength; }
    bool stageHeaderLit() const noexcept            { return sequencerPlaying && showsGlow(); }
    bool transposeCellLit (int k) const noexcept    { return k == transposeStep && k < transposeLength; }
    bool chainCellLit (int i) const noexcept        { return chainEnabled && i == chainStep; }

    /** The design-space square the glow's outer ring fills. */
    juce::Rectangle<float> glowArea() const noexcept;

    /** What the cached part of the picture depends on. */
    struct StaticKey
    {
        int width = 0, height = 0;
        float physicalScale = 0.0f;
        int mainLength = 0;

        bool operator== (const StaticKey& o) const noexcept
        {
            return width == o.width && height == o.height && physicalScale == o.physicalScale && mainLength == o.mainLength;
        }
        bool operator!= (const StaticKey& o) const noexcept   { return ! (*this == o); }
    };
};

/** Combo item for a stored condition code: 0 or below "Always", 1 and 2 "1:2", 3..8 their own
    item, anything else "Always". */
inline int conditionItemForCode (int code) noexcept
{
    if (code <= 0 || code > 8)  return 1;
    if (code <= 2)              return 2;
    return code;
}

/** The PLAY/STOP button's text: what a click does. Lit while Run is on, it reads "STOP". */
inline const char* runButtonText (bool runOn) noexcept    { return runOn ? "STOP" : "PLAY"; }

/** Combo item for a chain step's memory: "OFF" for 0, "M1".."M6" for 1..6, clamped. */
inline int chainItemForSlot (int slot) noexcept     { return juce::jlimit (0, 6, slot) + 1; }
} // namespace quorva
