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

    juce::File userCacheFolder()
    {
        const auto cache = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});

        return juce::File::isAbsolutePath (cache) ? juce::File (cache)
                                                 : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    }
} // namespace

UserFolders UserFolders::standard()
{
    if (! homeIsAbsolute())
        return {};

    // They derive from the home folder, so none is empty now.
    const auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    return { applicationData.getChildFile ("Marrowton/QUORVA SEQ"),
             documents.getChildFile ("Marrowton/QUORVA SEQ/Presets"),
             applicationData.getChildFile ("MARROWTON/QUORVA SEQ/Presets"),
             documents,
             userCacheFolder().getChildFile ("Marrowton/QUORVA SEQ/MIDI Exports") };
}
} // namespace quorva
