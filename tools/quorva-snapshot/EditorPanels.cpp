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
        { "header", [] { return Box (0, 0, layout::designWidth, layout::globalSection.getY() - 4); },
          [] (const Editor& e) -> Controls {
              return { &e.presetCombo, &e.prevPresetButton, &e.nextPresetButton, &e.savePresetButton,
                       &e.deletePresetButton, &e.aboutButton, &e.versionLabel, &e.midiExport };
          },
          false },
        { "export", [] { return layout::midiExport.expanded (8); },
          [] (const Editor& e) -> Controls { return { &e.midiExport }; } },
        { "global", [] { return layout::globalSection; },
          [] (const Editor& e) -> Controls {
              return { &e.directionCombo, &e.rateCombo, &e.lengthSlider, &e.accentAmountSlider, &e.accentModeCombo,
                       &e.mutateButton, &e.swingSlider, &e.humanizeSlider, &e.outputChannelCombo };
          } },
        { "scale", [] { return layout::scaleSection; },
          [] (const Editor& e) -> Controls { return { &e.scaleOnToggle, &e.rootCombo, &e.scaleCombo }; } },
        { "pitch-range", [] { return layout::pitchRangeSection; },
          [] (const Editor& e) -> Controls { return { &e.pitchRangeSlider, &e.randomButton, &e.resetAllButton }; } },
        { "play", [] { return layout::playSection; },
          [] (const Editor& e) -> Controls {
              return { &e.clockCombo, &e.runButton, &e.ownTempoSlider, &e.latchToggle, &e.keysCombo,
                       &e.keyChannelCombo, &e.referenceKeySlider };
          } },
        { "transpose", [] { return layout::transposeSection; },
          [] (const Editor& e) {
              Controls controls { &e.transposeLengthSlider, &e.transposeRateCombo };
              addAll (controls, e.transposeKnobs);
              return controls;
          } },
        { "memory", [] { return layout::memorySection; },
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

/** The controls of the editor, as laid out in the design space. */
Controls visibleControls (const Editor& editor)
{
    Controls controls;

    for (auto* child : editor.scaledContent.getChildren())
        if (child->isVisible())
            controls.push_back (child);

    return controls;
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
} // namespace

juce::StringArray editorPanelNames()
{
    juce::StringArray names;

    for (const auto& panel : knownPanels())
        names.add (panel.name);

    return names;
}

std::optional<Box> findEditorPanel (const Editor& editor, const juce::String& name, juce::String& error)
{
    for (const auto& panel : knownPanels())
        if (panel.name == name)
            return checkedFrame (panel, name, editor, error);

    error = "no panel named \"" + name + "\"; the panels are " + editorPanelNames().joinIntoString (", ");
    return {};
}
} // namespace quorva::tools
