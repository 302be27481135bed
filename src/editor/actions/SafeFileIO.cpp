#include "SafeFileIO.h"

#include <filesystem>

namespace quorva
{
namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }
} // namespace

bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    jassert (maxBytes >= 0 && maxBytes < std::numeric_limits<int>::max());

    std::error_code error;
    const auto path = toPath (file);

    if (file == juce::File() || ! std::filesystem::is_regular_file (path, error))
        return false;

    const auto size = std::filesystem::file_size (path, error);

    if (error || size > (std::uintmax_t) maxBytes)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    destination.setSize ((size_t) size);

    return in.read (destination.getData(), (int) size) == (int) size && in.isExhausted();
}

bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File())
        return false;

    std::error_code error;
    const auto targetType = std::filesystem::symlink_status (toPath (target), error).type();

    if (targetType != std::filesystem::file_type::not_found
         && targetType != std::filesystem::file_type::regular
         && targetType != std::filesystem::file_type::symlink)
        return false;

    // A short name of its own rather than one derived from the target: the target's name may
    // already be as long as the file system allows.
    const auto temporaryName = ".quorva_write_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const juce::TemporaryFile temporary (target, target.getParentDirectory().getNonexistentChildFile (temporaryName, ".tmp", false));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    std::filesystem::rename (toPath (temporary.getFile()), toPath (target), error);
    return ! error;
}
} // namespace quorva
