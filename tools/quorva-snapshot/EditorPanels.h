#pragma once

#include "editor/StageSequencerAudioProcessorEditor.h"

#include <optional>

namespace quorva::tools
{
/** The names of the editor's parts that a picture can be cropped to, in the editor's reading order. */
juce::StringArray editorPanelNames();

/** Where the named part lies in the editor's design space (1500 x 900), found in the editor's own
    layout. Empty, with `error` saying why, for an unknown name, or when a panel no longer holds
    exactly the controls it is known by (the layout changed). */
std::optional<juce::Rectangle<int>> findEditorPanel (const StageSequencerAudioProcessorEditor& editor,
                                                     const juce::String& name, juce::String& error);
} // namespace quorva::tools
