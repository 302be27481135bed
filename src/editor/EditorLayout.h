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
inline const Box globalSection { 18, 50, 527, 126 }, scaleSection { 555, 50, 439, 126 }, pitchRangeSection { 1004, 50, 230, 126 };
inline const Box playSection { 1244, 50, 238, 214 };
inline const Box transposeSection { 18, 186, 1001, 78 }, modSection { 1029, 186, 205, 78 }, memorySection { 18, 274, 1464, 112 };
inline const Box sections[] = { globalSection, scaleSection, pitchRangeSection, playSection, transposeSection, modSection, memorySection };

//============================================================================== header
inline const Box prevPreset { 165, 12, 24, 24 }, presetCombo { 193, 12, 160, 24 }, nextPreset { 357, 12, 24, 24 };
inline const Box savePreset { 385, 12, 58, 24 }, deletePreset { 447, 12, 58, 24 };
inline const Box about { 960, 12, 78, 26 }, makerLink { 18, 8, 132, 25 }, version { 905, 9, 45, 18 };
inline const Box midiExport { 1048, 12, 330, 26 };
inline const Box undo { 1386, 12, 46, 26 }, redo { 1436, 12, 46, 26 };

//============================================================================== spacing of the repeated controls
constexpr int stageSpacing = 183, transposeStepSpacing = 82, chainStepSpacing = 123;

//============================================================================== generative buttons
inline const Box mutate { 408, 141, 120, 25 }, randomize { 1100, 88, 120, 25 }, resetAll { 1100, 126, 120, 25 };

//============================================================================== transpose cells
inline Box transposeCell (int k) noexcept           { return { 183 + transposeStepSpacing * k, 208, 76, 50 }; }
inline Box transposeCellNumber (int k) noexcept     { return transposeCell (k).withY (209).withHeight (12); }

//============================================================================== memory and chain
inline Box memoryButton (int m) noexcept            { return { 123 + 48 * m, 304, 44, 25 }; }
inline const Box memorySave { 419, 304, 70, 25 }, memoryClear { 419, 336, 70, 25 };
inline const Box chainToggle { 123, 344, 105, 25 }, memoryCopy { 234, 344, 70, 25 }, memoryPaste { 310, 344, 70, 25 };
inline const Box memoriesLabel { 30, 303, 100, 15 }, chainLabel { 30, 344, 100, 15 };
inline Box chainStepCombo (int i) noexcept          { return { 508 + chainStepSpacing * i, 319, 72, 23 }; }
inline Box chainRepeatKnob (int i) noexcept         { return { 582 + chainStepSpacing * i, 313, 32, 52 }; }
inline Box chainCell (int i) noexcept               { return { 503 + chainStepSpacing * i, 301, 117, 73 }; }
inline Box chainCellTitle (int i) noexcept          { return chainCell (i).withY (303).withHeight (12); }
inline Box chainRepeatCounter (int i) noexcept      { return chainCell (i).withY (361).withHeight (11); }

//============================================================================== stage columns
inline int stageOffset (int s) noexcept             { return stageSpacing * s; }
inline Box stageColumn (int s) noexcept             { return { 18 + stageOffset (s), 396, 176, 490 }; }
inline Box stageTitle (int s) noexcept              { return { 18 + stageOffset (s), 403, 176, 20 }; }
inline Box pitchSlider (int s) noexcept             { return { stageOffset (s) + 62, 439, 88, 125 }; }

//============================================================================== logos, in window pixels
Box makerLogoBounds (float scale) noexcept;
Box productLogoBounds (float scale) noexcept;
} // namespace quorva::layout
