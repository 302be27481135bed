#include "EditorPanels.h"

#include "editor/EditorLayout.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quorva::tools
{
namespace
{
using Editor = StageSequencerAudioProcessorEditor;
using Box = juce::Rectangle<int>;
using Controls = std::vector<const juce::Component*>;

/** A panel with a place of its own in the layout: its frame as the editor paints it, and the
    controls it holds. With `holdsOnlyItsControls`, no other control may reach into the frame. */
struct KnownPanel
{
    juce::String name;
    std::function<Box()> frame;
    std::function<Controls (const Editor&)> controls;
    bool holdsOnlyItsControls = true;
};

// The frames of the sections above the stage columns, as the editor paints them.
const Box globalSection { 18, 50, 527, 126 }, scaleSection { 555, 50, 439, 126 }, pitchRangeSection { 1004, 50, 478, 126 };
const Box transposeSection { 18, 186, 1464, 78 }, memorySection { 18, 274, 1464, 112 };

template <typename Array>
void addAll (Controls& controls, const Array& array)
{
    for (const auto& control : array)
        controls.push_back (&control);
}

Controls stageControls (const Editor& e, int s)
{
    const auto i = (size_t) s;
    return { &e.pitchSliders[i], &e.pulsesKnobs[i], &e.probabilityKnobs[i], &e.gateKnobs[i], &e.ratchetKnobs[i],
             &e.velocityKnobs[i], &e.conditionCombos[i], &e.accentAmountKnobs[i], &e.accentCycleKnobs[i],
             &e.stageOnToggles[i], &e.accentToggles[i], &e.tieToggles[i], &e.slideToggles[i], &e.skipToggles[i] };
}

std::vector<KnownPanel> knownPanels()
{
    std::vector<KnownPanel> panels {
        // Everything above the sections, short of the room the crop adds around a frame.
        { "header", [] { return Box (0, 0, layout::designWidth, globalSection.getY() - 4); },
          [] (const Editor& e) -> Controls {
              return { &e.presetCombo, &e.prevPresetButton, &e.nextPresetButton, &e.savePresetButton,
                       &e.deletePresetButton, &e.aboutButton, &e.versionLabel };
          },
          false },
        { "global", [] { return globalSection; },
          [] (const Editor& e) -> Controls {
              return { &e.directionCombo, &e.rateCombo, &e.lengthSlider, &e.accentAmountSlider, &e.accentModeCombo,
                       &e.mutateButton, &e.swingSlider, &e.humanizeSlider, &e.outputChannelCombo };
          } },
        { "scale", [] { return scaleSection; },
          [] (const Editor& e) -> Controls { return { &e.scaleOnToggle, &e.rootCombo, &e.scaleCombo }; } },
        { "pitch-range", [] { return pitchRangeSection; },
          [] (const Editor& e) -> Controls { return { &e.pitchRangeSlider, &e.randomButton, &e.resetAllButton }; } },
        { "transpose", [] { return transposeSection; },
          [] (const Editor& e) {
              Controls controls { &e.transposeLengthSlider, &e.transposeRateCombo };
              addAll (controls, e.transposeKnobs);
              return controls;
          } },
        { "memory", [] { return memorySection; },
          [] (const Editor& e) {
              Controls controls { &e.memorySaveButton, &e.memoryClearButton, &e.memoryCopyButton, &e.memoryPasteButton, &e.chainToggle };
              addAll (controls, e.memoryButtons);
              addAll (controls, e.chainStepCombos);
              addAll (controls, e.chainRepeatKnobs);
              return controls;
          } },
        { "stages", [] { return layout::stageColumn (0).getUnion (layout::stageColumn (stageCountMax - 1)); },
          [] (const Editor& e) {
              Controls controls;
              for (int s = 0; s < stageCountMax; ++s)
                  for (auto* control : stageControls (e, s))
                      controls.push_back (control);
              return controls;
          } },
    };

    for (int s = 0; s < stageCountMax; ++s)
        panels.push_back ({ "stage" + juce::String (s + 1), [s] { return layout::stageColumn (s); },
                            [s] (const Editor& e) { return stageControls (e, s); } });

    return panels;
}

/** A part the layout gains with a feature, found by the words on one of its controls: a panel of
    controls around it, or that control alone. */
struct PanelByControl
{
    const char* name;
    juce::StringArray texts;
    bool gathersNeighbours;
};

const PanelByControl panelsByControl[] = { { "play", { "PLAY", "STOP" }, true }, { "export", { "EXPORT MIDI" }, false } };

/** The controls of the editor, as laid out in the design space. */
Controls visibleControls (const Editor& editor)
{
    Controls controls;

    for (auto* child : editor.scaledContent.getChildren())
        if (child->isVisible())
            controls.push_back (child);

    return controls;
}

juce::String shownText (const juce::Component& control)
{
    if (auto* button = dynamic_cast<const juce::Button*> (&control))
        return button->getButtonText();

    if (auto* label = dynamic_cast<const juce::Label*> (&control))
        return label->getText();

    return control.getTitle().isNotEmpty() ? control.getTitle() : control.getName();
}

/** A control reads one of the texts, itself or in one of its parts (a button inside a group). */
bool readsAnyOf (const juce::Component& control, const juce::StringArray& texts)
{
    return texts.contains (shownText (control))
        || std::any_of (control.getChildren().begin(), control.getChildren().end(),
                        [&texts] (const juce::Component* part) { return readsAnyOf (*part, texts); });
}

std::optional<Box> checkedFrame (const KnownPanel& panel, const juce::String& name, const Editor& editor, juce::String& error)
{
    const auto frame = panel.frame();
    const auto own = panel.controls (editor);
    const auto isOwn = [&own] (const juce::Component* c) { return std::find (own.begin(), own.end(), c) != own.end(); };

    for (auto* control : own)
        if (! frame.contains (control->getBounds()))
            error = "a control of the " + name + " panel lies outside its frame";

    if (panel.holdsOnlyItsControls)
        for (auto* control : visibleControls (editor))
            if (! isOwn (control) && frame.intersects (control->getBounds()))
                error = "a control of another part reaches into the " + name + " panel";

    if (error.isNotEmpty())
    {
        error = "the editor's layout changed: " + error + " (update tools/quorva-snapshot/EditorPanels.cpp)";
        return {};
    }

    return frame;
}

/** Distance in design units within which controls belong to the same panel: the rows of one
    panel lie closer together than two panels do. */
constexpr int neighbourDistance = 24;

/** The frame around a control, and with `gathersNeighbours` around its neighbours too, with room
    for a panel title and a row of labels above them. */
Box frameAroundControl (const Editor& editor, const juce::Component& seed, bool gathersNeighbours)
{
    Controls group { &seed };
    auto frame = seed.getBounds();

    for (bool grew = gathersNeighbours; grew;)
    {
        grew = false;

        for (auto* control : visibleControls (editor))
        {
            const bool inGroup = std::find (group.begin(), group.end(), control) != group.end();
            const bool near = std::any_of (group.begin(), group.end(), [control] (const juce::Component* member) {
                return member->getBounds().expanded (neighbourDistance).intersects (control->getBounds());
            });

            if (! inGroup && near)
            {
                group.push_back (control);
                frame = frame.getUnion (control->getBounds());
                grew = true;
            }
        }
    }

    constexpr int side = 10, titleAndLabels = 45;
    const Box room (frame.getX() - side, frame.getY() - titleAndLabels, frame.getWidth() + 2 * side, frame.getHeight() + titleAndLabels + side);
    return room.getIntersection ({ layout::designWidth, layout::designHeight });
}
} // namespace

juce::StringArray editorPanelNames()
{
    juce::StringArray names;

    for (const auto& panel : knownPanels())
        names.add (panel.name);

    for (const auto& panel : panelsByControl)
        names.add (panel.name);

    return names;
}

std::optional<Box> findEditorPanel (const Editor& editor, const juce::String& name, juce::String& error)
{
    for (const auto& panel : knownPanels())
        if (panel.name == name)
            return checkedFrame (panel, name, editor, error);

    for (const auto& panel : panelsByControl)
    {
        if (name != panel.name)
            continue;

        for (auto* control : visibleControls (editor))
            if (readsAnyOf (*control, panel.texts))
                return frameAroundControl (editor, *control, panel.gathersNeighbours);

        error = "this editor has no " + name + " panel (no control reads " + panel.texts.joinIntoString (" or ") + ")";
        return {};
    }

    error = "no panel named \"" + name + "\"; the panels are " + editorPanelNames().joinIntoString (", ");
    return {};
}
} // namespace quorva::tools
