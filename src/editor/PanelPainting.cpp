/*
 * Paints the editor in two layers. The static one (backdrop, outlines, titles, labels) is rendered
 * into an image at physical resolution and reused until its key changes; the live one (cells, lit
 * title, glow) is drawn over it on each paint. Both read the playback state from the display
 * member, and the cached image depends on its mainLength only. Coordinates are design units, which
 * each layer scales to the window itself.
 */
#include "StageSequencerAudioProcessorEditor.h"

#include "Backdrop.h"
#include "EditorLayout.h"
#include "PlayingHighlight.h"
#include "controls/RoundedOutline.h"

namespace quorva
{
namespace
{
    // Colours are ARGB with alpha first. Most fills are translucent, so the backdrop shows
    // through: 0x47 is 71 of 255, about 28 percent.
    const juce::Colour panelFill { 0x4726292e };
    const juce::Colour cellFill { 0x382b2e34 };
    const juce::Colour outline { 0x6169737d };
    const juce::Colour transposeCellBeyondLength { 0xff1e2024 };
    const juce::Colour stageColumnBeyondLength { 0x26141619 };
    const juce::Colour labelColour { 0xffd3d3d3 };
    // Listed from the outer ring inwards, index for index with the diameters below. The first
    // diameter has to stay the largest, because glowArea uses it as the bounds of the whole glow.
    const juce::Colour glowColours[] = { juce::Colour (0x1246bee6), juce::Colour (0x2146bee6), juce::Colour (0x47bef5ff) };
    constexpr float glowDiameters[] = { 34.0f, 24.0f, 16.0f };

    using Area = juce::Rectangle<float>;

    /** The fonts of the panels' texts, made once per paint rather than once per text. */
    struct PanelFonts
    {
        juce::Font title { 12.0f, juce::Font::bold }, stageTitle { 13.0f, juce::Font::bold };
        juce::Font label { 9.0f }, smallLabel { 8.5f };
    };

    // Leaves the colour to the caller, which must set it first.
    void drawLabel (juce::Graphics& g, TextLayoutCache& text, const juce::String& line, Area area, const juce::Font& font,
                    juce::Justification justification = juce::Justification::centred)
    {
        g.setFont (font);
        text.drawText (g, line, area, justification);
    }

    constexpr float panelCorner = 7.0f;
    using EditorPanels = std::array<BackdropPanel, std::size (layout::sections) + stageCountMax>;

    /** The translucent fills of the sections and the stage columns, which lie over the picture. */
    EditorPanels backdropPanels (int mainLength)
    {
        EditorPanels panels;
        auto panel = panels.begin();

        // The array's size is the number of sections plus stageCountMax, so this loop and the next
        // fill it exactly. A further panel needs a larger EditorPanels.
        for (const auto& section : layout::sections)
            *panel++ = { section.toFloat(), panelCorner, panelFill };

        // With a main length of 5, columns 0 to 4 get cellFill and those from 5 on the darker
        // fill. This is why the length is part of the cache key.
        for (int s = 0; s < stageCountMax; ++s)
            *panel++ = { layout::stageColumn (s).toFloat(), panelCorner, s < mainLength ? cellFill : stageColumnBeyondLength };

        return panels;
    }

    /** A section's outline and title; its fill is part of the backdrop. */
    void drawSection (juce::Graphics& g, TextLayoutCache& text, const PanelFonts& fonts, Area area, const juce::String& title)
    {
        g.setColour (outline);
        drawRoundedOutline (g, area, panelCorner, 1.2f);
        g.setColour (juce::Colours::white);
        g.setFont (fonts.title);
        text.drawText (g, title, Area (area.getX() + 10, area.getY() + 5, area.getWidth() - 20, 18),
                       juce::Justification::centredLeft);
    }

    /** A stage column's outline and title; its fill is part of the backdrop. */
    void drawStageColumn (juce::Graphics& g, TextLayoutCache& text, const PanelFonts& fonts, int s)
    {
        const auto column = layout::stageColumn (s).toFloat();

        g.setColour (outline);
        drawRoundedOutline (g, column, panelCorner, 1.0f);

        g.setColour (juce::Colours::white);
        g.setFont (fonts.stageTitle);
        text.drawText (g, "STAGE " + juce::String (s + 1), layout::stageTitle (s).toFloat(), juce::Justification::centred);
    }
}

//==============================================================================
void StageSequencerAudioProcessorEditor::paint (juce::Graphics& g)
{
    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& layer = staticLayerFor (physicalScale);

    // The layer holds physical pixels. At scale 2 a window 1500 wide has a layer 3000 wide, and
    // drawing it at 0.5 puts each of its pixels on one screen pixel.
    if (physicalScale == 1.0f)
        g.drawImageAt (layer, 0, 0);
    else
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / physicalScale));

    // Added only after the layer is drawn: the layer already has the window's size and would
    // otherwise be scaled a second time.
    g.addTransform (juce::AffineTransform::scale (layout::scaleForSize (getWidth(), getHeight())));
    paintLiveLayer (g);
}

// Returns the cached layer, rebuilding it when the size, the physical scale or the main length
// differs from the last build, or when there is no image yet. Anything changeable that is added to
// the static painting must also join StaticKey, or the old picture stays on screen.
const juce::Image& StageSequencerAudioProcessorEditor::staticLayerFor (float physicalScale)
{
    const PlaybackDisplay::StaticKey key { getWidth(), getHeight(), physicalScale, display.mainLength };

    if (key != staticLayerKey || ! staticLayer.isValid())
    {
        staticLayerKey = key;
        // At least one pixel each way, since an image of zero size would be invalid and be rebuilt
        // on every call. The image is opaque and not cleared, so the backdrop has to cover all of
        // it.
        staticLayer = juce::Image (juce::Image::RGB,
                                   juce::jmax (1, juce::roundToInt ((float) getWidth() * physicalScale)),
                                   juce::jmax (1, juce::roundToInt ((float) getHeight() * physicalScale)), false,
                                   juce::SoftwareImageType());
        // Design units go to window units, then to pixels: with a layout scale of 0.8 and a
        // physical scale of 1.5, x = 100 becomes 80 and then 120.
        const auto toLayer = juce::AffineTransform::scale (layout::scaleForSize (getWidth(), getHeight()))
                                 .followedBy (juce::AffineTransform::scale (physicalScale));
        paintBackdrop (staticLayer, toLayer, backdropPanels (display.mainLength));

        juce::Graphics layerGraphics (staticLayer);
        // Only the physical scale is added here, because paintStaticLayer adds the layout scale
        // itself. Together they equal toLayer, which keeps the outlines on the edges of their
        // fills.
        layerGraphics.addTransform (juce::AffineTransform::scale (physicalScale));
        paintStaticLayer (layerGraphics);
    }

    return staticLayer;
}

/** What stays put over the backdrop while the host plays: the panels' outlines, titles and labels,
    and the stage columns' (whose fills change with the pattern length). */
void StageSequencerAudioProcessorEditor::paintStaticLayer (juce::Graphics& g) const
{
    const PanelFonts fonts;
    g.addTransform (juce::AffineTransform::scale (layout::scaleForSize (getWidth(), getHeight())));

    drawSection (g, panelText, fonts, layout::globalSection.toFloat(), "GLOBAL");
    drawSection (g, panelText, fonts, layout::scaleSection.toFloat(), "SCALE / GENERATIVE");
    drawSection (g, panelText, fonts, layout::pitchRangeSection.toFloat(), "PITCH RANGE");

    drawSection (g, panelText, fonts, layout::playSection.toFloat(), "PLAY");
    drawSection (g, panelText, fonts, layout::transposeSection.toFloat(), "TRANSPOSE SEQUENCER");
    drawSection (g, panelText, fonts, layout::modSection.toFloat(), "MOD LANE");
    drawSection (g, panelText, fonts, layout::memorySection.toFloat(), "MEMORY / PATTERN CHAIN");

    // Must follow the sections, which leave white as the current colour; the label calls below set
    // only fonts.
    g.setColour (labelColour);
    fieldControls.paintLabels (g, panelText, fonts.label, fonts.smallLabel);
    drawLabel (g, panelText, "MEMORIES", layout::memoriesLabel.toFloat(), fonts.label, juce::Justification::centredLeft);
    drawLabel (g, panelText, "CHAIN", layout::chainLabel.toFloat(), fonts.label, juce::Justification::centredLeft);

    for (int s = 0; s < stageCountMax; ++s)
        drawStageColumn (g, panelText, fonts, s);
}

/** What moves with playback: the transpose and chain cells, the playing stage's lit title and its
    glow. Drawn over the static layer; the lit title covers the stage's plain one. */
void StageSequencerAudioProcessorEditor::paintLiveLayer (juce::Graphics& g) const
{
    const PanelFonts fonts;
    for (int k = 0; k < stageCountMax; ++k)
    {
        const auto cell = layout::transposeCell (k).toFloat();
        const bool lit = display.transposeCellLit (k);

        // The dim colours count only for an unlit cell. A cell beyond the transpose length is
        // never lit, so its darker fill always shows.
        playingHighlight::paintCell (g, cell, lit, k >= display.transposeLength ? transposeCellBeyondLength : cellFill, outline);
        g.setColour (lit ? juce::Colours::white : labelColour);
        drawLabel (g, panelText, juce::String (k + 1), layout::transposeCellNumber (k).toFloat(), fonts.label);
    }

    for (int i = 0; i < stageCountMax; ++i)
    {
        const auto cell = layout::chainCell (i).toFloat();
        const bool lit = display.chainCellLit (i);

        playingHighlight::paintCell (g, cell, lit, cellFill, outline);
        g.setColour (lit ? juce::Colours::white : labelColour);
        drawLabel (g, panelText, "STEP " + juce::String (i + 1), layout::chainCellTitle (i).toFloat(), fonts.smallLabel);

        if (lit)
        {
            // The counter reads like "2/4": the repeat count, then the repeats of this step.
            g.setColour (juce::Colours::white);
            drawLabel (g, panelText, juce::String (display.chainRepeatCount) + "/" + juce::String (display.chainRepeatsOfStep),
                       layout::chainRepeatCounter (i).toFloat(), fonts.smallLabel);
        }
    }

    // The title lights only while the sequencer plays, whereas the glow below needs just a playing
    // stage within the main length, so the glow can appear alone.
    if (display.stageHeaderLit())
        playingHighlight::paintStageHeader (g, panelText, display.playingStage, fonts.stageTitle);

    if (display.showsGlow())
    {
        // From the largest ring to the smallest, so the stronger inner colours lie on top and the
        // light builds up towards the centre.
        for (int ring = 0; ring < 3; ++ring)
        {
            g.setColour (glowColours[ring]);
            g.fillEllipse (Area (glowDiameters[ring], glowDiameters[ring]).withCentre (display.glowCentre));
        }
    }
}

// Defined here to share the diameters with the painting. A centre of (100, 200) gives a square
// from (83, 183) to (117, 217).
juce::Rectangle<float> PlaybackDisplay::glowArea() const noexcept
{
    return juce::Rectangle<float> (glowDiameters[0], glowDiameters[0]).withCentre (glowCentre);
}
} // namespace quorva
