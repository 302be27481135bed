#include "StageSequencerAudioProcessorEditor.h"

#include "Backdrop.h"
#include "EditorLayout.h"
#include "PlayingHighlight.h"
#include "controls/RoundedOutline.h"

namespace quorva
{
namespace
{
    const juce::Colour panelFill { 0x4726292e };
    const juce::Colour cellFill { 0x382b2e34 };
    const juce::Colour outline { 0x6169737d };
    const juce::Colour transposeCellBeyondLength { 0xff1e2024 };
    const juce::Colour stageColumnBeyondLength { 0x26141619 };
    const juce::Colour labelColour { 0xffd3d3d3 };
    const juce::Colour glowColours[] = { juce::Colour (0x1246bee6), juce::Colour (0x2146bee6), juce::Colour (0x47bef5ff) };
    constexpr float glowDiameters[] = { 34.0f, 24.0f, 16.0f };

    using Area = juce::Rectangle<float>;

    /** The fonts of the panels' texts, made once per paint rather than once per text. */
    struct PanelFonts
    {
        juce::Font title { 12.0f, juce::Font::bold }, stageTitle { 13.0f, juce::Font::bold };
        juce::Font label { 9.0f }, smallLabel { 8.5f };
    };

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

        for (const auto& section : layout::sections)
            *panel++ = { section.toFloat(), panelCorner, panelFill };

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

    /** A stage column's outline, title and row labels; its fill is part of the backdrop. */
    void drawStageColumn (juce::Graphics& g, TextLayoutCache& text, const PanelFonts& fonts, int s)
    {
        const auto column = layout::stageColumn (s).toFloat();
        const float x = column.getX();

        g.setColour (outline);
        drawRoundedOutline (g, column, panelCorner, 1.0f);

        g.setColour (juce::Colours::white);
        g.setFont (fonts.stageTitle);
        text.drawText (g, "STAGE " + juce::String (s + 1), Area (x, 403, 176, 20), juce::Justification::centred);

        g.setColour (labelColour);
        drawLabel (g, text, "PITCH", { x, 427, 176, 13 }, fonts.smallLabel);

        const std::tuple<const char*, float, float> rowLabels[] = {
            { "PULSES", 0, 570 }, { "PROB", 88, 570 }, { "GATE", 0, 640 }, { "RATCHET", 88, 640 },
            { "VELOCITY", 0, 710 }, { "CONDITION", 88, 710 }, { "ACC AMT", 0, 780 }, { "ACC CYC", 88, 780 } };

        for (const auto& [label, dx, y] : rowLabels)
            drawLabel (g, text, label, { x + dx, y, 88, 12 }, fonts.smallLabel);
    }
}

//==============================================================================
void StageSequencerAudioProcessorEditor::paint (juce::Graphics& g)
{
    const float physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& layer = staticLayerFor (physicalScale);

    if (physicalScale == 1.0f)
        g.drawImageAt (layer, 0, 0);
    else
        g.drawImageTransformed (layer, juce::AffineTransform::scale (1.0f / physicalScale));

    g.addTransform (juce::AffineTransform::scale (layout::scaleForSize (getWidth(), getHeight())));
    paintLiveLayer (g);
}

const juce::Image& StageSequencerAudioProcessorEditor::staticLayerFor (float physicalScale)
{
    const PlaybackDisplay::StaticKey key { getWidth(), getHeight(), physicalScale, display.mainLength };

    if (key != staticLayerKey || ! staticLayer.isValid())
    {
        staticLayerKey = key;
        staticLayer = juce::Image (juce::Image::RGB,
                                   juce::jmax (1, juce::roundToInt ((float) getWidth() * physicalScale)),
                                   juce::jmax (1, juce::roundToInt ((float) getHeight() * physicalScale)), false,
                                   juce::SoftwareImageType());
        const auto toLayer = juce::AffineTransform::scale (layout::scaleForSize (getWidth(), getHeight()))
                                 .followedBy (juce::AffineTransform::scale (physicalScale));
        paintBackdrop (staticLayer, toLayer, backdropPanels (display.mainLength));

        juce::Graphics layerGraphics (staticLayer);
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

    g.setColour (labelColour);
    const std::pair<const char*, Area> controlLabels[] = {
        { "DIRECTION", { 28, 78, 125, 15 } }, { "RATE", { 163, 78, 80, 15 } }, { "LENGTH", { 253, 78, 145, 15 } },
        { "ACCENT +", { 408, 78, 120, 15 } }, { "ACC MODE", { 253, 125, 145, 15 } }, { "ROOT", { 677, 78, 70, 15 } },
        { "SCALE", { 755, 78, 234, 15 } }, { "SWING", { 28, 125, 80, 15 } }, { "HUMANIZE", { 112, 125, 74, 15 } },
        { "MIDI CH", { 190, 125, 53, 15 } } };

    for (const auto& [label, area] : controlLabels)
        drawLabel (g, panelText, label, area, fonts.label);

    drawSection (g, panelText, fonts, layout::playSection.toFloat(), "PLAY");
    g.setColour (labelColour);
    const std::pair<const char*, Area> playLabels[] = {
        { "CLOCK", { 1342, 76, 66, 15 } }, { "OWN TEMPO", { 1342, 119, 84, 15 } }, { "KEYS", { 1342, 164, 74, 15 } },
        { "KEY CH", { 1420, 164, 54, 15 } }, { "REF KEY", { 1342, 207, 132, 15 } } };

    for (const auto& [label, area] : playLabels)
        drawLabel (g, panelText, label, area, fonts.label);

    drawSection (g, panelText, fonts, layout::transposeSection.toFloat(), "TRANSPOSE SEQUENCER");
    g.setColour (labelColour);
    drawLabel (g, panelText, "LENGTH", { 1070, 201, 100, 15 }, fonts.label);
    drawLabel (g, panelText, "RATE", { 1190, 201, 120, 15 }, fonts.label);

    drawSection (g, panelText, fonts, layout::memorySection.toFloat(), "MEMORY / PATTERN CHAIN");
    g.setColour (labelColour);
    drawLabel (g, panelText, "MEMORIES", { 30, 303, 100, 15 }, fonts.label, juce::Justification::centredLeft);
    drawLabel (g, panelText, "CHAIN", { 30, 344, 100, 15 }, fonts.label, juce::Justification::centredLeft);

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

        playingHighlight::paintCell (g, cell, lit, k >= display.transposeLength ? transposeCellBeyondLength : cellFill, outline);
        g.setColour (lit ? juce::Colours::white : labelColour);
        drawLabel (g, panelText, juce::String (k + 1), { cell.getX(), 209, 76, 12 }, fonts.label);
    }

    for (int i = 0; i < stageCountMax; ++i)
    {
        const auto cell = layout::chainCell (i).toFloat();
        const bool lit = display.chainCellLit (i);

        playingHighlight::paintCell (g, cell, lit, cellFill, outline);
        g.setColour (lit ? juce::Colours::white : labelColour);
        drawLabel (g, panelText, "STEP " + juce::String (i + 1), { cell.getX(), 303, 117, 12 }, fonts.smallLabel);

        if (lit)
        {
            g.setColour (juce::Colours::white);
            drawLabel (g, panelText, juce::String (display.chainRepeatCount) + "/" + juce::String (display.chainRepeatsOfStep),
                       { cell.getX(), 361, 117, 11 }, fonts.smallLabel);
        }
    }

    if (display.stageHeaderLit())
        playingHighlight::paintStageHeader (g, panelText, display.playingStage, fonts.stageTitle);

    if (display.showsGlow())
    {
        for (int ring = 0; ring < 3; ++ring)
        {
            g.setColour (glowColours[ring]);
            g.fillEllipse (Area (glowDiameters[ring], glowDiameters[ring]).withCentre (display.glowCentre));
        }
    }
}

juce::Rectangle<float> PlaybackDisplay::glowArea() const noexcept
{
    return juce::Rectangle<float> (glowDiameters[0], glowDiameters[0]).withCentre (glowCentre);
}
} // namespace quorva
