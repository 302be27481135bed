/*
 * Checks the editor's geometry: how a window size becomes a scale, how the width is stored and
 * restored, and where the controls sit. Positions are compared twice, as whole design rectangles
 * on a 1500 by 900 surface and as window areas after the scale. Most tests open the editor
 * themselves, because a settings file has to be in place before the editor is built and is written
 * when it closes. The last test measures with the controls' own look and feel whether texts and
 * slider tracks have enough room.
 */
#include "EditorFixture.h"
#include "editor/EditorLayout.h"

namespace quorva::test
{
/** A control's window area is its design rectangle times the scale, each edge to the pixel. */
static void expectNear (juce::Rectangle<int> window, juce::Rectangle<float> expected)
{
    // Edges are compared rather than width and height, since each edge is rounded by itself; a
    // size may differ by the error of both.
    EXPECT_NEAR (window.getX(), expected.getX(), 1.0f) << expected.toString();
    EXPECT_NEAR (window.getY(), expected.getY(), 1.0f) << expected.toString();
    EXPECT_NEAR (window.getRight(), expected.getRight(), 1.0f) << expected.toString();
    EXPECT_NEAR (window.getBottom(), expected.getBottom(), 1.0f) << expected.toString();
}

TEST (EditorScaling, WidthsGiveFiveByThreeWindowsAndUniformScale)
{
    struct Case { int width, height; float scale; };

    for (const auto& c : { Case { 750, 450, 0.5f }, Case { 1050, 630, 0.7f }, Case { 1800, 1080, 1.2f },
                           Case { 1001, 601, 0.66733336f }, Case { 1234, 740, 0.82266665f }, Case { 1500, 900, 1.0f } })
    {
        EXPECT_EQ (layout::heightForWidth (c.width), c.height) << c.width;
        // Heights are rounded to whole pixels, so the two ratios differ slightly and the smaller
        // one wins. At 1001 by 601 that is the width, 1001/1500; at 1234 by 740 it is the height,
        // as 740/900 is about 0.8222 against 0.8227.
        EXPECT_FLOAT_EQ (layout::scaleForSize (c.width, c.height), juce::jmin ((float) c.height / 900.0f, (float) c.width / 1500.0f)) << c.width;
    }

    EXPECT_FLOAT_EQ (layout::scaleForSize (1200, 900), 0.8f);   // not 5:3: the narrower side decides
}

struct EditorSizeTest : EditorTest
{
    // Replaces the fixture's set-up so that no editor is open at the start. The inherited
    // tear-down still closes one that a test leaves open.
    void SetUp() override {}

    void openWithSettings (const juce::String& content)
    {
        // The folder is made first so that the file can be written on a fresh test folder, and
        // both must exist before the editor reads them.
        temp.folders.settingsFolder.createDirectory();
        temp.settingsFile().replaceWithText (content);
        openEditor();
    }
};

TEST_F (EditorSizeTest, OpensAtTheStoredWidthClampedOrAtTheDefault)
{
    struct Case { const char* content; int width; };

    // A null content stands for no file. A width outside the limits is clamped, and "abc" ends at
    // the lower limit, whereas an absent attribute, another root tag or broken XML gives the
    // default of 1050. The fraction in 1234.9 is cut, not rounded, and the tag's case does not
    // matter.
    const Case cases[] = {
        { nullptr, 1050 },
        { "<QUORVA_UI editorWidth=\"2400\"/>", 1800 },
        { "<QUORVA_UI editorWidth=\"300\"/>", 750 },
        { "<QUORVA_UI editorWidth=\"abc\"/>", 750 },
        { "<QUORVA_UI editorWidth=\"1234.9\"/>", 1234 },
        { "<quorva_ui editorWidth=\"1400\"/>", 1400 },
        { "<QUORVA_UI/>", 1050 },
        { "<OTHER editorWidth=\"1400\"/>", 1050 },
        { "not xml at all", 1050 },
    };

    for (const auto& c : cases)
    {
        // Closing the editor at the end of the previous round has written a file, which would
        // otherwise decide the width in the "no file" case.
        temp.settingsFile().deleteFile();

        if (c.content == nullptr)
            openEditor();
        else
            openWithSettings (c.content);

        EXPECT_EQ (editor->getWidth(), c.width) << (c.content ? c.content : "no file");
        EXPECT_EQ (editor->getHeight(), layout::heightForWidth (c.width)) << (c.content ? c.content : "no file");
        editor.reset();
    }
}

TEST_F (EditorSizeTest, ClosingWritesTheWidthAndAFolderInTheWayIsHarmless)
{
    openEditor();
    editor.reset();
    // Compares the whole text, so line endings and the blank line count too.
    EXPECT_EQ (temp.settingsFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUORVA_UI editorWidth=\"1050\"/>\r\n");

    openEditor();
    // 840 is 1400 times 3/5, so the size already has the right shape and the stored width is
    // enough to restore it.
    editor->setSize (1400, 840);
    editor.reset();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 840);
    editor.reset();

    temp.settingsFile().deleteFile();
    // Creating a child turns the settings path itself into a folder. Reading it then gives the
    // default width, and closing cannot put a file there; the last check shows that the folder is
    // left in place.
    temp.settingsFile().getChildFile ("keep").create();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1050);
    editor.reset();
    EXPECT_TRUE (temp.settingsFile().isDirectory());
}

TEST_F (EditorSizeTest, ConstrainerKeepsFiveByThreeWithinTheLimits)
{
    openEditor();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case { juce::Rectangle<int> requested; int width, height; };

    for (const auto& c : { Case { { 0, 0, 2400, 1440 }, 1800, 1080 }, Case { { 0, 0, 500, 300 }, 750, 450 },
                           Case { { 0, 0, 1200, 720 }, 1200, 720 } })
    {
        auto bounds = c.requested;
        // The four flags are top, left, bottom and right: this is a drag of the bottom right
        // corner.
        constrainer->checkBounds (bounds, editor->getBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds (true),
                                  false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), c.width) << c.requested.toString();
        EXPECT_EQ (bounds.getHeight(), c.height) << c.requested.toString();
    }

    // A host that forces a size that is not 5:3 gets the content at the top left.
    editor->setSize (1200, 900);
    // The narrower ratio decides: 1200/1500 is 0.8 while 900/900 is 1. The button's area is its
    // design rectangle times 0.8 with nothing added, so the content is not centred in the spare
    // height.
    EXPECT_EQ (editor->scaledContent.getTransform().mat00, 0.8f);
    expectNear (editor->getLocalArea (&editor->aboutButton, editor->aboutButton.getLocalBounds()),
                layout::about.toFloat() * 0.8f);
}

TEST_F (EditorSizeTest, ControlsSitAtTheirDesignRectanglesAndDoNotOverlap)
{
    openEditor();
    auto& e = *editor;

    EXPECT_EQ (e.versionLabel.getText(), "v1.0");   // major and minor of the project version 1.0.0

    struct Case { juce::Component& control; juce::Rectangle<int> design; };

    const Case cases[] = {
        { e.prevPresetButton, { 165, 12, 24, 24 } }, { e.presetCombo, { 193, 12, 160, 24 } }, { e.deletePresetButton, { 447, 12, 58, 24 } },
        { e.aboutButton, { 960, 12, 78, 26 } }, { e.makerLinkButton, { 18, 8, 132, 25 } }, { e.versionLabel, { 905, 9, 45, 18 } },
        { e.midiExport, { 1048, 12, 330, 26 } },
        { e.directionCombo, { 28, 97, 120, 25 } }, { e.accentModeCombo, { 253, 142, 145, 24 } }, { e.mutateButton, { 408, 141, 120, 25 } },
        { e.scaleCombo, { 755, 97, 229, 25 } }, { e.pitchRangeSlider, { 1026, 78, 62, 88 } }, { e.resetAllButton, { 1100, 126, 120, 25 } },
        { e.transposeKnobs[7], { 765, 213, 60, 43 } }, { e.transposeLengthSlider, { 843, 217, 90, 30 } },
        { e.transposeRateCombo, { 939, 219, 75, 25 } },
        { e.memoryButtons[5], { 363, 304, 44, 25 } }, { e.memoryClearButton, { 419, 336, 70, 25 } }, { e.memoryPasteButton, { 310, 344, 70, 25 } },
        { e.chainStepCombos[3], { 877, 319, 72, 23 } }, { e.chainRepeatKnobs[7], { 1443, 313, 32, 52 } },
        { e.pitchSliders[0], { 62, 439, 88, 125 } }, { e.probabilityKnobs[2], { 478, 584, 70, 52 } },
        { e.conditionCombos[7], { 1393, 738, 70, 24 } }, { e.accentCycleKnobs[4], { 844, 794, 70, 52 } },
        { e.stageOnToggles[1], { 205, 855, 32, 22 } }, { e.skipToggles[7], { 1439, 855, 32, 22 } }, { e.slideToggles[3], { 673, 855, 32, 22 } },
        { e.swingSlider, { 28, 141, 80, 26 } }, { e.humanizeSlider, { 112, 141, 74, 26 } }, { e.outputChannelCombo, { 190, 142, 53, 24 } },
        { e.clockCombo, { 1254, 91, 110, 25 } }, { e.runButton, { 1372, 91, 102, 25 } }, { e.ownTempoSlider, { 1254, 134, 160, 28 } },
        { e.latchToggle, { 1420, 137, 54, 22 } }, { e.keysCombo, { 1254, 179, 120, 25 } }, { e.keyChannelCombo, { 1382, 179, 92, 25 } },
        { e.referenceKeySlider, { 1254, 222, 220, 28 } },
    };

    // The bounds stay in design units because the scale is a transform on the parent. The factor
    // 0.7 is the default width, 1050 of 1500, so this test needs to run without a stored width.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.control.getBounds(), c.design) << c.design.toString();
        EXPECT_EQ (c.control.getParentComponent(), &e.scaledContent);
        expectNear (e.getLocalArea (&c.control, c.control.getLocalBounds()), c.design.toFloat() * 0.7f);
    }

    const juce::Rectangle<int> designSpace (0, 0, 1500, 900);
    const auto controls = e.scaledContent.getChildren();
    // The sum is 193 direct children; a control added to or taken from the content has to be
    // reflected here.
    EXPECT_EQ (controls.size(), 9 + 2 + 22 + 8 * 15 + 6 + 4 + 1 + 16 + 3 + 7 + 3);   // 2: UNDO, REDO

    // Below the header every control lies on exactly one panel: a section or a stage column.
    std::vector<juce::Rectangle<int>> panels (std::begin (layout::sections), std::end (layout::sections));

    for (int s = 0; s < stageCountMax; ++s)
        panels.push_back (layout::stageColumn (s));

    constexpr int headerBottom = 46;

    for (int a = 0; a < controls.size(); ++a)
    {
        const auto bounds = controls[a]->getBounds();
        EXPECT_TRUE (designSpace.contains (bounds)) << bounds.toString();

        if (bounds.getY() >= headerBottom)
        {
            // A control that straddles a panel's edge is contained by none and counts 0; one lying
            // where two panels overlap would count 2.
            EXPECT_EQ (std::count_if (panels.begin(), panels.end(), [&] (auto panel) { return panel.contains (bounds); }), 1)
                << bounds.toString();
        }

        // Starting at a + 1 tests each pair once and spares a control the comparison with itself.
        // Rectangles that merely share an edge do not intersect.
        for (int b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE (controls[a]->getBounds().intersects (controls[b]->getBounds()))
                << controls[a]->getBounds().toString() << " / " << controls[b]->getBounds().toString();
    }

    // The logos sit outside the scaled content, ignore clicks, and the maker logo lies over the link.
    EXPECT_EQ (e.makerLogo.getParentComponent(), &e);
    // In window pixels, as the logo is not scaled with the content: the link's design rectangle
    // 18, 8, 132, 25 times 0.7 is 12.6, 5.6, 92.4, 17.5, rounded to whole pixels.
    EXPECT_EQ (e.makerLogo.getBounds(), juce::Rectangle<int> (13, 6, 92, 18));
    EXPECT_EQ (e.productLogo.getBounds(), juce::Rectangle<int> (420, 1, 210, 32));
    // Both start as true so that a false read below must have been written by the call.
    bool logoTakesClicks = true, logoChildrenTakeClicks = true;
    e.makerLogo.getInterceptsMouseClicks (logoTakesClicks, logoChildrenTakeClicks);
    EXPECT_FALSE (logoTakesClicks);
    // The point lies inside the logo, yet the link underneath is found. An alpha of 0 hides the
    // link without stopping it from taking clicks.
    EXPECT_EQ (e.getComponentAt (50, 15), &e.makerLinkButton);
    EXPECT_EQ (e.makerLinkButton.getAlpha(), 0.0f);
}

// Every list shows each of its items whole, clear of its arrow, at every size (the editor scales as
// one picture). The PLAY panel's lists show their values as large as GLOBAL's, and its sliders are
// no shorter than GLOBAL's LENGTH.
TEST_F (EditorSizeTest, ListsShowTheirItemsWholeAndPlayIsAsLegibleAsGlobal)
{
    openEditor();
    auto& e = *editor;
    const auto& rows = e.fieldControls.getRows();
    const auto valueHeight = [] (juce::ComboBox& combo) { return combo.getLookAndFeel().getComboBoxFont (combo).getHeight(); };

    for (size_t r = 0; r < rows.size(); ++r)
    {
        if (! rows[r].isList())
            continue;

        // For a field repeated per stage this takes one copy, as the row gives them all the same
        // items.
        auto& combo = dynamic_cast<juce::ComboBox&> (e.fieldControls.control (r));
        // A label that is not on screen: the look and feel places it as it would the list's own
        // text, and its bounds less the border are the room that an item really has.
        juce::Label text;
        combo.getLookAndFeel().positionComboBoxText (combo, text);
        const auto area = text.getBorderSize().subtractedFrom (text.getBounds());
        const auto font = combo.getLookAndFeel().getComboBoxFont (combo);

        for (int i = 0; i < combo.getNumItems(); ++i)
            EXPECT_LE (font.getStringWidthFloat (combo.getItemText (i)), (float) area.getWidth()) << combo.getItemText (i);

        if (rows[r].panel == EditorPanel::play)
            EXPECT_EQ (valueHeight (combo), valueHeight (e.directionCombo)) << combo.getTooltip();
    }

    // Measures the track alone, without the slider's text box, so a wide slider with a large box
    // cannot pass on its overall width.
    const auto trackLength = [] (juce::Slider& slider) { return slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.getWidth(); };

    for (auto* slider : { &e.ownTempoSlider, &e.referenceKeySlider })
        EXPECT_GE (trackLength (*slider), trackLength (e.lengthSlider)) << slider->getTooltip();
}
} // namespace quorva::test
