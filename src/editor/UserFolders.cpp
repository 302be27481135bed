#include "UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quorva
{
namespace
{
    /** Whether the home folder, which every per-user folder derives from, is an absolute path.
        The toolkit would read an empty one as the file system's root and a relative one as a
        folder below the host's working folder. */
    bool homeIsAbsolute()
    {
        const char* home = std::getenv ("HOME");

        if (home == nullptr)
            if (const auto* account = ::getpwuid (::getuid()))
                home = account->pw_dir;

        return home != nullptr && home[0] == '/';
    }

    /** A per-user platform folder, or the home folder when the platform names none; empty
        only when neither is known. */
    juce::File userLocation (juce::File::SpecialLocationType type)
    {
        const auto folder = juce::File::getSpecialLocation (type);

        if (folder.getFullPathName().isNotEmpty())
            return folder;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    /** `base` / `path`, or an empty file for an empty base: a child of an empty path would land
        in the file system's root. */
    juce::File below (const juce::File& base, const char* path)
    {
        return base.getFullPathName().isEmpty() ? juce::File() : base.getChildFile (path);
    }
} // namespace

UserFolders UserFolders::standard()
{
    if (! homeIsAbsolute())
        return {};

    const auto applicationData = userLocation (juce::File::userApplicationDataDirectory);
    const auto documents = userLocation (juce::File::userDocumentsDirectory);

    return { below (applicationData, "Marrowton/QUORVA SEQ"),
             below (documents, "Marrowton/QUORVA SEQ/Presets"),
             below (applicationData, "MARROWTON/QUORVA SEQ/Presets") };
}
} // namespace quorva
