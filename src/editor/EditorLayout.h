#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quorva::layout
{
/** Everything is laid out once in this fixed design space and scaled uniformly to the window. */
constexpr int designWidth = 1500;
constexpr int designHeight = 900;
constexpr double designAspect = (double) designWidth / designHeight;

constexpr int minimumWidth = 750, maximumWidth = 1800;
constexpr int minimumHeight = 450, maximumHeight = 1080;

/** The window height for a width at the fixed 5:3 proportions, computed in single precision and
    rounded to the nearest integer, halves to even. */
int heightForWidth (int width) noexcept;

/** The uniform scale from the design space to a window of this size. */
float scaleForSize (int width, int height) noexcept;

/** A design-space rectangle in window pixels: the smallest whole rectangle around it. */
juce::Rectangle<int> toWindow (juce::Rectangle<float> design, float scale) noexcept;

using Box = juce::Rectangle<int>;

//============================================================================== the panels under the controls
inline const Box globalSection { 18, 50, 527, 126 }, scaleSection { 555, 50, 439, 126 }, pitchRangeSection { 1004, 50, 320, 126 };
inline const Box playSection { 1334, 50, 148, 214 };
inline const Box transposeSection { 18, 186, 1306, 78 }, memorySection { 18, 274, 1464, 112 };
inline const Box sections[] = { globalSection, scaleSection, pitchRangeSection, playSection, transposeSection, memorySection };

//============================================================================== header
inline const Box prevPreset { 165, 12, 24, 24 }, presetCombo { 193, 12, 160, 24 }, nextPreset { 357, 12, 24, 24 };
inline const Box savePreset { 385, 12, 58, 24 }, deletePreset { 447, 12, 58, 24 };
inline const Box about { 960, 12, 78, 26 }, makerLink { 18, 8, 132, 25 }, version { 905, 9, 45, 18 };
inline const Box midiExport { 1048, 12, 200, 26 };
inline const Box undo { 1316, 12, 80, 26 }, redo { 1402, 12, 80, 26 };

//============================================================================== global, scale and generative
inline const Box direction { 28, 97, 125, 25 }, rate { 163, 97, 80, 25 };
inline const Box length { 253, 95, 145, 30 }, accentAmount { 408, 95, 120, 30 };
inline const Box accentMode { 253, 142, 145, 24 }, mutate { 408, 141, 120, 25 };
inline const Box scaleOn { 565, 96, 100, 28 }, root { 677, 97, 70, 25 }, scaleType { 755, 97, 229, 25 };
inline const Box pitchRange { 1026, 78, 62, 88 }, randomize { 1094, 97, 100, 25 }, resetAll { 1204, 97, 110, 25 };
inline const Box swing { 28, 141, 80, 26 }, humanize { 112, 141, 74, 26 }, outputChannel { 190, 142, 53, 24 };

//============================================================================== transpose
inline Box transposeKnob (int k) noexcept           { return { 191 + 82 * k, 213, 60, 43 }; }
inline Box transposeCell (int k) noexcept           { return { 183 + 82 * k, 208, 76, 50 }; }
inline const Box transposeLength { 1065, 217, 105, 30 }, transposeRate { 1185, 219, 120, 25 };

//============================================================================== play: own clock and keys
inline const Box clockSource { 1342, 91, 66, 24 }, run { 1412, 91, 62, 24 };
inline const Box ownTempo { 1342, 134, 84, 26 }, latch { 1430, 136, 44, 22 };
inline const Box keys { 1342, 179, 74, 24 }, keyChannel { 1420, 179, 54, 24 };
inline const Box referenceKey { 1342, 222, 132, 26 };

//============================================================================== memory and chain
inline Box memoryButton (int m) noexcept            { return { 123 + 48 * m, 304, 44, 25 }; }
inline const Box memorySave { 419, 304, 70, 25 }, memoryClear { 419, 336, 70, 25 };
inline const Box chainToggle { 123, 344, 105, 25 }, memoryCopy { 234, 344, 70, 25 }, memoryPaste { 310, 344, 70, 25 };
inline Box chainStepCombo (int i) noexcept          { return { 508 + 123 * i, 319, 72, 23 }; }
inline Box chainRepeatKnob (int i) noexcept         { return { 582 + 123 * i, 313, 32, 52 }; }
inline Box chainCell (int i) noexcept               { return { 503 + 123 * i, 301, 117, 73 }; }

//============================================================================== stage columns
inline int stageOffset (int s) noexcept             { return 183 * s; }
inline Box stageColumn (int s) noexcept             { return { 18 + stageOffset (s), 396, 176, 490 }; }
inline Box pitchSlider (int s) noexcept             { return { stageOffset (s) + 30, 439, 152, 125 }; }
inline Box pulsesKnob (int s) noexcept              { return { stageOffset (s) + 30, 584, 70, 52 }; }
inline Box probabilityKnob (int s) noexcept         { return { stageOffset (s) + 112, 584, 70, 52 }; }
inline Box gateKnob (int s) noexcept                { return { stageOffset (s) + 30, 654, 70, 52 }; }
inline Box ratchetKnob (int s) noexcept             { return { stageOffset (s) + 112, 654, 70, 52 }; }
inline Box velocityKnob (int s) noexcept            { return { stageOffset (s) + 30, 724, 70, 52 }; }
inline Box conditionCombo (int s) noexcept          { return { stageOffset (s) + 112, 738, 70, 24 }; }
inline Box accentAmountKnob (int s) noexcept        { return { stageOffset (s) + 30, 794, 70, 52 }; }
inline Box accentCycleKnob (int s) noexcept         { return { stageOffset (s) + 112, 794, 70, 52 }; }

/** The five switches of a stage, left to right: ON/OFF, ACC, TIE, SLIDE, SKIP. */
inline Box stageToggle (int s, int position) noexcept { return { stageOffset (s) + 22 + 34 * position, 855, 32, 22 }; }
enum StageTogglePosition { onOffPosition, accentPosition, tiePosition, slidePosition, skipPosition };

//============================================================================== logos, in window pixels
Box makerLogoBounds (float scale) noexcept;
Box productLogoBounds (float scale) noexcept;
} // namespace quorva::layout
