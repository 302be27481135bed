#pragma once

#include <juce_core/juce_core.h>

namespace quorva
{
/** Reads a whole regular file (a link to one counts) of at most maxBytes into destination.
    False for a missing file, a folder, a pipe or device, a file larger than maxBytes or one
    that changes size while it is read: none of these is read at all, so a pipe cannot block
    and an endless device cannot fill memory. */
bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);

/** Writes the bytes to a new hidden file next to target, then renames it over target in one
    step, so target holds either its old or its new content, never part of either. The target
    may be missing, a file or a link (the link itself is replaced, never what it points to);
    anything else there, a folder for instance, makes it fail. False when any step fails; the
    temporary file is then removed and the old target is untouched. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);
} // namespace quorva
