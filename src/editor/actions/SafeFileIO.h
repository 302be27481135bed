#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quorva
{
/** folder / fileName, the name taken literally: getChildFile would read a leading "~" as the
    home folder. A name holding "/" or being ".." still leads elsewhere: callers that need a file
    in the folder check its parent. */
juce::File literalChildFile (const juce::File& folder, const juce::String& fileName);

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

/** Copies each source file (read as readWholeFile reads, at most maxBytes) into the folder
    under its own name where nothing has that name yet. Whatever has it, a file, a folder or a
    link, also one that appears while the copy runs, stays untouched. All copies go to hidden
    temporary files first, reach the disk through one sync of the file system, and only then
    take their names: after a crash a copy is there whole or not at all, and the cost is one
    sync rather than one per file. Once shouldStop returns true nothing more is copied.
    Returns how many copies were made. */
int copyFilesInto (const juce::Array<juce::File>& sources, const juce::File& folder, juce::int64 maxBytes,
                   const std::function<bool()>& shouldStop);
} // namespace quorva
