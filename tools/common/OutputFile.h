#pragma once

#include <juce_core/juce_core.h>

namespace quorva::tools
{
/** What a file to be written names once links are followed: a regular file, or a new file in an
    existing folder. Anything else (a folder, a device, a pipe) is refused, as the replacement
    would lose it; `error` names the option and the file. */
bool resolveOutputFile (juce::File& file, const juce::String& option, juce::String& error);

/** Writes the bytes to a temporary file next to the target, which then replaces the target, so
    that a failed write leaves the old file whole. */
bool replaceFileWithData (const juce::File& file, const juce::MemoryBlock& bytes);
} // namespace quorva::tools
