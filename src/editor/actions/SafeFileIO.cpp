/*
 * Puts whole files on disk by filling a temporary file first and giving it the final name last.
 * The temporary file sits in the target's own folder because renames and hard links work only
 * within one file system. replaceFileContent renames over what is there, while copyFilesInto
 * writes a batch, syncs once and then names each copy through placeWithoutReplacing. Both copying
 * and loading go through readWholeFile, which bounds the size, and file errors come back as false
 * or a lower count.
 */
#include "SafeFileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva
{
namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }

    /** A short hidden name of its own rather than one derived from the target: the target's name
        may already be as long as the file system allows. A generator per call, as several
        threads write. */
    juce::String temporaryName()
    {
        return ".quorva_write_" + juce::String::toHexString (juce::Random().nextInt64());
    }

    // lstat looks at a link itself, so a dangling link counts as something. Any error but ENOENT,
    // a folder that may not be searched for instance, also gives false: the name is then not known
    // to be free.
    bool nothingIsAt (const std::string& path)
    {
        struct stat status;
        return ::lstat (path.c_str(), &status) != 0 && errno == ENOENT;
    }

    bool writeNewFile (const std::string& path, const juce::MemoryBlock& content)
    {
        // O_EXCL refuses an existing name, even a link, so the unlink after a failed write can
        // only hit the file created here.
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        auto* data = static_cast<const char*> (content.getData());
        size_t written = 0;

        while (written < content.getSize())
        {
            const auto result = ::write (fd, data + written, content.getSize() - written);

            if (result < 0 && errno == EINTR)
                continue;

            // A result of zero ends the loop too, as retrying without progress could spin forever.
            if (result <= 0)
                break;

            written += (size_t) result;
        }

        // Some file systems report a failed write only on close, so its result counts as well.
        const bool closed = ::close (fd) == 0;

        if (written == content.getSize() && closed)
            return true;

        ::unlink (path.c_str());
        return false;
    }

    /** Gives the temporary file the target's name unless something has that name, as one step
        where the file system allows hard links. */
    bool placeWithoutReplacing (const std::string& temporary, const std::string& target)
    {
        if (::link (temporary.c_str(), target.c_str()) == 0)
            return true;

        // errno still holds link's error here, so it must be tested before nothingIsAt makes a
        // call that overwrites it.
        if (errno == EEXIST || ! nothingIsAt (target))
            return false;

        // A file system without hard links: the moment between the check and the rename is all
        // that is left open.
        return ::rename (temporary.c_str(), target.c_str()) == 0;
    }
} // namespace

juce::File literalChildFile (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

bool readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    // The size is cast to int for the read below, so the limit has to stay under int's maximum.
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

    // A file that shrank since its size was taken gives a short read; one that grew leaves the
    // stream not exhausted.
    return in.read (destination.getData(), (int) size) == (int) size && in.isExhausted();
}

bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File())
        return false;

    std::error_code error;
    // The type alone decides: a missing target yields not_found, and a status that cannot be read
    // yields none, which is refused below.
    const auto targetType = std::filesystem::symlink_status (toPath (target), error).type();

    if (targetType != std::filesystem::file_type::not_found
         && targetType != std::filesystem::file_type::regular
         && targetType != std::filesystem::file_type::symlink)
        return false;

    // Its destructor deletes the temporary file on every early return; after the rename nothing is
    // left under that name.
    const juce::TemporaryFile temporary (target, target.getParentDirectory().getNonexistentChildFile (temporaryName(), ".tmp", false));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        // Small writes may wait in the stream's buffer, so a full disk can show only once they are
        // flushed.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    std::filesystem::rename (toPath (temporary.getFile()), toPath (target), error);
    return ! error;
}

int copyFilesInto (const juce::Array<juce::File>& sources, const juce::File& folder, juce::int64 maxBytes,
                   const std::function<bool()>& shouldStop)
{
    struct Copy { std::string temporary, target; };
    std::vector<Copy> copies;
    const auto folderPath = folder.getFullPathName().toStdString();

    for (const auto& source : sources)
    {
        if (shouldStop())
            break;

        Copy copy { folderPath + "/" + temporaryName().toStdString() + ".tmp",
                    folderPath + "/" + source.getFileName().toStdString() };
        juce::MemoryBlock content;

        // Two sources with the same file name both pass this check; the second then fails to get
        // its name in the loop below and is not counted.
        if (nothingIsAt (copy.target) && readWholeFile (source, maxBytes, content) && writeNewFile (copy.temporary, content))
            copies.push_back (std::move (copy));
    }

    if (copies.empty())
        return 0;

    const int folderHandle = ::open (folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the sync fails no copy gets its name, yet the loop below still removes each temporary
    // file.
    const bool onDisk = folderHandle >= 0 && ::syncfs (folderHandle) == 0;
    int made = 0;

    for (const auto& copy : copies)
    {
        if (onDisk && ! shouldStop() && placeWithoutReplacing (copy.temporary, copy.target))
            ++made;

        ::unlink (copy.temporary.c_str());
    }

    // The new names reach the disk before the caller records that the copy is done.
    if (folderHandle >= 0)
    {
        ::fsync (folderHandle);
        ::close (folderHandle);
    }

    return made;
}
} // namespace quorva
