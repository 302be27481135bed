/*
 * Settles where an output goes before anything is written, then swaps the finished file in.
 */
#include "OutputFile.h"

#include <sys/stat.h>

namespace quorva::tools
{
bool resolveOutputFile (juce::File& file, const juce::String& option, juce::String& error)
{
    // Links are followed so that the replacement lands on their target and the link survives; the
    // cap ends a circle of links.
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();

    struct stat info {};

    // When stat fails, as for a new file, the folder decides below.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if ((info.st_mode & S_IFMT) == S_IFREG)
            return true;

        error = option + " " + file.getFullPathName() + " is not a regular file; it is left as it is";
        return false;
    }

    if (! file.getParentDirectory().isDirectory())
    {
        error = option + " " + file.getFullPathName() + ": no such folder";
        return false;
    }

    return true;
}

bool replaceFileWithData (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Its destructor deletes the temporary file if either step fails.
    juce::TemporaryFile temporary (file);
    return temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize())
        && temporary.overwriteTargetFileWithTemporary();
}
} // namespace quorva::tools
