#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quorva
{
/** The pictures built into the module, each decoded once. An image that fails to decode is
    invalid, and whoever shows it leaves its place empty. */
const juce::Image& backgroundPicture();     // 1500 x 900, behind the whole editor
const juce::Image& makerLogoImage();        // the maker's word mark, dark pixels made transparent
const juce::Image& productLogoImage();      // the product's word mark, shown unchanged

/** The maker logo as shown: the word mark's region of the 1536 x 312 source, with each pixel's
    alpha set to its brightest channel (0 below 8), so a dark ground vanishes. */
juce::Image cutOutMakerLogo (const juce::Image& source);

/** The maker's web page, and its host name as shown in the logo's tooltip. */
juce::String makerWebPage();
juce::String makerHostName();
} // namespace quorva
