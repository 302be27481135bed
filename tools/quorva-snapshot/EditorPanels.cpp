/*
 * Finds where a named part of the editor lies in the design space and checks the layout against a
 * table of panels. Each table entry pairs a name with two functions, one for the frame and one for
 * the controls, so listing names needs no editor. A lookup by name runs both functions against the
 * given editor. The frame is returned only when the panel's own controls lie inside it and, for
 * panels that demand it, no other visible control reaches in. Otherwise the caller gets an empty
 * result and a message.
 */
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
    // Matched exactly, capitals included; the first entry with the name wins, so names must be
    // unique.
    juce::String name;
    std::function<Box()> frame;
    std::function<Controls (const Editor&)> controls;
    // Entries that leave this out get the strict check; in the table only the header turns it off.
    bool holdsOnlyItsControls = true;
};

// Stores addresses of the elements, so the array must hold the components themselves and outlive
// the list. The loop must bind by reference, since the address of a copy would dangle.
template <typename Array>
void addAll (Controls& controls, const Array& array)
{
    for (const auto& control : array)
        controls.push_back (&control);
}

/** The table's controls of a part of the editor (for the stages, those of stage `stage` only, or of
    every stage when it is -1), followed by `handMade`. */
Controls tableControls (const Editor& e, EditorPanel panel, Controls handMade = {}, int stage = -1)
{
    Controls controls;
    const auto& rows = e.fieldControls.getRows();

    // Walks by index because a control is looked up by row and copy number. Copy i of a row counts
    // as stage i: with `stage` 2, a row of 8 copies gives only copy 2, and a row of 1 copy gives
    // nothing.
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].panel == panel)
            for (int i = 0; i < rows[r].field.copies; ++i)
                if (stage < 0 || i == stage)
                    controls.push_back (&e.fieldControls.control (r, i));

    controls.insert (controls.end(), handMade.begin(), handMade.end());
    return controls;
}

// Builds a fresh list on each call, in the order that the names are shown to the user. A new panel
// also needs its name in the help text in main.cpp, which is typed by hand.
std::vector<KnownPanel> knownPanels()
{
    std::vector<KnownPanel> panels {
        // Everything above the sections, short of the room the crop adds around a frame.
        { "header", [] { return Box (0, 0, layout::designWidth, layout::globalSection.getY() - 4); },
          [] (const Editor& e) -> Controls {
              // The MIDI export control is listed here and under "export", so its place is checked
              // against both frames.
              return { &e.presetCombo, &e.prevPresetButton, &e.nextPresetButton, &e.savePresetButton,
                       &e.deletePresetButton, &e.aboutButton, &e.versionLabel, &e.midiExport };
          },
          false },
        { "export", [] { return layout::midiExport.expanded (8); },
          [] (const Editor& e) -> Controls { return { &e.midiExport }; } },
        { "global", [] { return layout::globalSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::global, { &e.mutateButton }); } },
        { "scale", [] { return layout::scaleSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::scale); } },
        { "pitch-range", [] { return layout::pitchRangeSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::pitchRange, { &e.randomButton, &e.resetAllButton }); } },
        { "play", [] { return layout::playSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::play); } },
        { "transpose", [] { return layout::transposeSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::transpose); } },
        { "mod", [] { return layout::modSection; },
          [] (const Editor& e) { return tableControls (e, EditorPanel::mod); } },
        { "memory", [] { return layout::memorySection; },
          [] (const Editor& e) {
              auto controls = tableControls (e, EditorPanel::memory, { &e.memorySaveButton, &e.memoryClearButton, &e.memoryCopyButton,
                                                                       &e.memoryPasteButton, &e.chainToggle });
              // These three are arrays of controls rather than single members, so they are added
              // one element at a time.
              addAll (controls, e.memoryButtons);
              addAll (controls, e.chainStepCombos);
              addAll (controls, e.chainRepeatKnobs);
              return controls;
          } },
        { "stages", [] { return layout::stageColumn (0).getUnion (layout::stageColumn (stageCountMax - 1)); },
          [] (const Editor& e) { return tableControls (e, EditorPanel::stages); } },
    };

    // Names count from 1 and columns from 0, so s = 0 makes "stage1". The functions run after the
    // loop has ended, which is why they capture s by value.
    for (int s = 0; s < stageCountMax; ++s)
        panels.push_back ({ "stage" + juce::String (s + 1), [s] { return layout::stageColumn (s); },
                            [s] (const Editor& e) { return tableControls (e, EditorPanel::stages, {}, s); } });

    return panels;
}

/** The controls of the editor, as laid out in the design space. */
Controls visibleControls (const Editor& editor)
{
    // Looks at direct children only, whose bounds are relative to the scaled content and so can be
    // compared with the frames. Controls nested deeper are not seen.
    Controls controls;

    for (auto* child : editor.scaledContent.getChildren())
        if (child->isVisible())
            controls.push_back (child);

    return controls;
}

// Any text in `error` counts as a failed check, so it must be empty on entry. If both checks fail,
// the message of the second one remains.
std::optional<Box> checkedFrame (const KnownPanel& panel, const juce::String& name, const Editor& editor, juce::String& error)
{
    const auto frame = panel.frame();
    const auto own = panel.controls (editor);
    const auto isOwn = [&own] (const juce::Component* c) { return std::find (own.begin(), own.end(), c) != own.end(); };

    // Own controls are tested even while hidden, unlike the others in the check below.
    for (auto* control : own)
        if (! frame.contains (control->getBounds()))
            error = "a control of the " + name + " panel lies outside its frame";

    // Rectangles that merely touch do not intersect: a control starting at x = 100 is no intruder
    // in a frame that ends at 100.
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

    // Reached only when no entry matched; a panel that fails its check has already returned with
    // its own message.
    error = "no panel named \"" + name + "\"; the panels are " + editorPanelNames().joinIntoString (", ");
    return {};
}
} // namespace quorva::tools
