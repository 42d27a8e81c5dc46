#include "library/SharedLibraryFile.h"
#include "library/ProgramLibrary.h"
#include "synth/FileMan.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

using namespace juce;

namespace
{
    constexpr size_t recordSize = (size_t) LibraryFile::recordSize;
    constexpr size_t markerSize = (size_t) LibraryFile::markerSize;

    // Whole records back to back, in a block that someone else owns.
    struct Records
    {
        const char* data = nullptr;
        size_t count = 0;

        const char* at (size_t index) const noexcept     { return data + index * recordSize; }
        size_t bytes() const noexcept                    { return count * recordSize; }

        bool operator== (const Records& other) const noexcept
        {
            return count == other.count && (count == 0 || std::memcmp (data, other.data, bytes()) == 0);
        }
    };

    // The whole records of a block (a partial one at its end is left out).
    Records recordsIn (const MemoryBlock& block) noexcept
    {
        return { static_cast<const char*> (block.getData()), block.getSize() / recordSize };
    }

    // The whole records of a library file image: what follows its 13-byte head.
    Records recordsOfImage (const MemoryBlock& image) noexcept
    {
        const auto count = (size_t) LibraryFile::recordsFrom (image.getSize(), markerSize);
        return { count > 0 ? static_cast<const char*> (image.getData()) + markerSize : nullptr, count };
    }

    // Writes the records of SharedLibraryFile::merge to out and returns their
    // number; out has room for the file's records and the library's.
    size_t mergeInto (Records fileRecords, Records base, Records library, char* out)
    {
        if (fileRecords.count == 0 || fileRecords == base)
        {
            if (library.count > 0)
                std::memcpy (out, library.data, library.bytes());

            return library.count;
        }

        // The copies of each record in the base, the library and the file, and
        // how many of it the walks below have met so far.
        struct Copies
        {
            int inBase = 0, inLibrary = 0, inFile = 0;
            int metInFile = 0, metInLibrary = 0;
        };

        std::unordered_map<LibraryFile::RecordKey, Copies, LibraryFile::RecordKeyHash> copies;
        copies.reserve (fileRecords.count + library.count);
        std::vector<Copies*> ofFile (fileRecords.count), ofLibrary (library.count);

        for (size_t i = 0; i < base.count; ++i)
            ++copies[{ base.at (i) }].inBase;

        for (size_t i = 0; i < library.count; ++i)
            ++(ofLibrary[i] = &copies[{ library.at (i) }])->inLibrary;

        for (size_t i = 0; i < fileRecords.count; ++i)
            ++(ofFile[i] = &copies[{ fileRecords.at (i) }])->inFile;

        size_t count = 0;
        const auto append = [&] (const char* record) { std::memcpy (out + count++ * recordSize, record, recordSize); };

        // The file's records, less the first copies of what the writer removed.
        for (size_t i = 0; i < fileRecords.count; ++i)
            if (auto& c = *ofFile[i]; ++c.metInFile > c.inBase - c.inLibrary)
                append (fileRecords.at (i));

        // The writer's added copies that the file does not hold yet.
        for (size_t i = 0; i < library.count; ++i)
            if (auto& c = *ofLibrary[i]; ++c.metInLibrary > std::max (c.inBase, c.inFile))
                append (library.at (i));

        return count;
    }
}

//==============================================================================
// Every library lock of this process: one mutex for its threads, and one
// system lock object per file, entered again (counted) by a thread that holds
// it. A second system lock object on the same name in one process would not
// exclude the first, and on POSIX its release would drop the first's lock too.
struct SharedLibraryFile::Lock::ProcessLocks
{
    CriticalSection mutex;
    std::map<String, std::unique_ptr<InterProcessLock>> systemLocks;
};

SharedLibraryFile::Lock::Lock (const File& libraryFile, int timeoutMs)
{
    processLocks->mutex.enter();

    auto& slot = processLocks->systemLocks[nameFor (libraryFile)];

    if (slot == nullptr)
        slot = std::make_unique<InterProcessLock> (nameFor (libraryFile));

    systemLock = slot.get();
    held = systemLock->enter (timeoutMs);
}

SharedLibraryFile::Lock::~Lock()
{
    if (held)
        systemLock->exit();

    processLocks->mutex.exit();
}

String SharedLibraryFile::Lock::nameFor (const File& libraryFile)
{
    // One name per file, whatever the letter case of its path (Windows paths
    // ignore it); no path separators, which a system lock name may not hold.
    const auto path = libraryFile.getFullPathName().toLowerCase();
    return "Vantorel-library-" + String::toHexString (path.hashCode64());
}

//==============================================================================
SharedLibraryFile::SharedLibraryFile (const File& fileToShare)
    : file (fileToShare)
{
}

SharedLibraryFile::~SharedLibraryFile() = default;

bool SharedLibraryFile::loadImage (MemoryBlock& image)
{
    return file.loadFileAsData (image);
}

bool SharedLibraryFile::readImage (MemoryBlock& image)
{
    // A file that exists but cannot be read is most often held open for a
    // moment by another program (a scanner, a backup): it is tried again.
    for (int attempt = 1;; ++attempt)
    {
        if (loadImage (image))
            return true;

        if (attempt >= readAttempts || ! file.existsAsFile())
            return false;

        Thread::sleep (readRetryPauseMs);
    }
}

bool SharedLibraryFile::readRecords (MemoryBlock& records)
{
    records.reset();

    // Under the lock: a writer that replaces the file meanwhile does not meet
    // this reader's open file (which would make its replace fail on Windows).
    const Lock lock (file);

    if (! file.existsAsFile())
        return false;

    MemoryBlock image;

    if (readImage (image))
        records = LibraryFile::recordsOf (image);

    return true;
}

bool SharedLibraryFile::read (MemoryBlock& records)
{
    const bool exists = readRecords (records);
    setBase (records.getData(), records.getSize());
    return exists;
}

bool SharedLibraryFile::peek (MemoryBlock& records)
{
    return readRecords (records);
}

void SharedLibraryFile::took (const MemoryBlock& records, int baseVersionWhenRead)
{
    const auto taken = recordsIn (records);

    if (baseVersionWhenRead == baseVersion)
    {
        setBase (taken.data, taken.bytes());
        return;
    }

    // Written since the peek: the base keeps, in its order, only the copies
    // that the records taken hold too.
    std::unordered_map<LibraryFile::RecordKey, int, LibraryFile::RecordKeyHash> copiesTaken;
    copiesTaken.reserve (taken.count);

    for (size_t i = 0; i < taken.count; ++i)
        ++copiesTaken[{ taken.at (i) }];

    const auto old = recordsIn (base);
    MemoryBlock kept (old.bytes(), false);
    size_t count = 0;

    for (size_t i = 0; i < old.count; ++i)
    {
        if (const auto found = copiesTaken.find ({ old.at (i) }); found != copiesTaken.end() && found->second > 0)
        {
            --found->second;
            std::memcpy (static_cast<char*> (kept.getData()) + count++ * recordSize, old.at (i), recordSize);
        }
    }

    setBase (kept.getData(), count * recordSize);
}

void SharedLibraryFile::setBase (const void* records, size_t size)
{
    base.replaceAll (records, size);
    ++baseVersion;
}

bool SharedLibraryFile::write (const MemoryBlock& library, int lockTimeoutMs)
{
    const auto ours = recordsIn (library);

    if (ours.count == 0)
        return false;

    const Lock lock (file, lockTimeoutMs);
    MemoryBlock oldImage;

    // What cannot be read might hold another instance's records: it is not
    // replaced by a library that never saw them.
    if (file.existsAsFile() && ! readImage (oldImage))
        return false;

    const auto inFile = recordsOfImage (oldImage);

    // The new image is built in place: head, merged records, tail.
    MemoryBlock image (markerSize + (inFile.count + ours.count) * recordSize + markerSize, false);
    auto* bytes = static_cast<char*> (image.getData());
    const auto count = mergeInto (inFile, recordsIn (base), ours, bytes + markerSize);

    if (count == 0)
        return false;

    std::memcpy (bytes, LibraryFile::headMarker, markerSize);
    std::memcpy (bytes + markerSize + count * recordSize, LibraryFile::tailMarker, markerSize);
    const auto size = markerSize + count * recordSize + markerSize;

    if (! FileMan::replaceFileSafely (file, bytes, size))
        return false;

    setBase (bytes + markerSize, count * recordSize);
    return true;
}

//==============================================================================
MemoryBlock SharedLibraryFile::merge (const MemoryBlock& fileRecords, const MemoryBlock& base,
                                      const MemoryBlock& library)
{
    const auto inFile = recordsIn (fileRecords), ours = recordsIn (library);
    MemoryBlock result ((inFile.count + ours.count) * recordSize, false);
    const auto count = mergeInto (inFile, recordsIn (base), ours, static_cast<char*> (result.getData()));
    result.setSize (count * recordSize);
    return result;
}
