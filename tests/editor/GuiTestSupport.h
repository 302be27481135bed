#pragma once

#include "EditorFixture.h"
#include "support/TemporaryFolder.h"

namespace juce
{
inline void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
}

inline void PrintTo (const MemoryBlock& block, std::ostream* out)
{
    *out << block.getSize() << " bytes: \"" << block.toString().substring (0, 60).replace ("\n", "\\n") << "\"";
}
} // namespace juce

namespace quorva::test
{
/** JUCE asks a display without a window manager for atoms it lacks; Xlib's own error handler
    would end the program at the first such error. Installs one that ignores them. */
void ignoreXErrors();

/** A key press as the window's peer hands it on: to the focused component (or the window)
    and up through its parents until one takes it. */
void pressKey (juce::Component& window, const juce::KeyPress& key);

/** Types the characters into the text field one key press at a time. */
void typeText (juce::TextEditor& field, const juce::String& text);

/** The window's button with that text, or null. */
juce::Button* findButton (juce::Component& window, const juce::String& text);

/** The alert windows on screen with that title. */
juce::Array<juce::AlertWindow*> alertWindowsTitled (const juce::String& title);

/** Dismisses every modal window and lets their completions run. */
void closeAllModalWindows();

/** The file's bytes; empty when it cannot be read. */
juce::MemoryBlock contentOf (const juce::File& file);
} // namespace quorva::test
