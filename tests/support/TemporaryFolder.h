#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <stdlib.h>

namespace quorva::test
{
/** A folder of its own under the system's temporary folder, made at once under a name that no
    other process or test can get (mkdtemp), and removed with everything in it. Test programs run
    in parallel, so a name that is merely free when it is chosen is not enough. */
struct TemporaryFolder
{
    explicit TemporaryFolder (const char* prefix = "quorva-test") : folder (makeFolder (prefix)) {}
    ~TemporaryFolder()  { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;

private:
    static juce::File makeFolder (const char* prefix)
    {
        auto path = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "/" + prefix + "-XXXXXX").toStdString();

        if (mkdtemp (path.data()) == nullptr)
            throw std::runtime_error ("cannot make a temporary folder: " + path);

        return juce::File (path);
    }
};
} // namespace quorva::test
