#include "library/SharedLibraryFile.h"
#include "library/ProgramLibrary.h"
#include "synth/FileMan.h"
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace juce;

namespace
{
    constexpr size_t recordSize = (size_t) LibraryFile::recordSize;

    // A record of a block, compared by its 256 bytes.
    struct Record
    {
        const char* bytes;

        bool operator== (const Record& other) const noexcept
        {
            return std::memcmp (bytes, other.bytes, recordSize) == 0;
        }
    };

    struct RecordHash
    {
        size_t operator() (const Record& record) const noexcept
        {
            return std::hash<std::string_view>() (std::string_view (record.bytes, recordSize));
        }
    };

    // How many copies of each record.
    using RecordCounts = std::unordered_map<Record, int, RecordHash>;

    size_t numRecords (const MemoryBlock& block) noexcept
    {
        return block.getSize() / recordSize;
    }

    const char* recordAt (const MemoryBlock& block, size_t index) noexcept
    {
        return static_cast<const char*> (block.getData()) + index * recordSize;
    }

    // The whole records of block, without a partial one at its end.
    MemoryBlock wholeRecords (const MemoryBlock& block)
    {
        return MemoryBlock (block.getData(), numRecords (block) * recordSize);
    }

    // The whole records of a library file image: what follows its 13-byte head.
    MemoryBlock recordsOfImage (const MemoryBlock& image)
    {
        const auto head = (size_t) LibraryFile::markerSize;

        if (image.getSize() <= head)
            return {};

        return MemoryBlock (static_cast<const char*> (image.getData()) + head,
                            (image.getSize() - head) / recordSize * recordSize);
    }

    bool sameRecords (const MemoryBlock& a, const MemoryBlock& b) noexcept
    {
        const auto size = numRecords (a) * recordSize;
        return size == numRecords (b) * recordSize && (size == 0 || std::memcmp (a.getData(), b.getData(), size) == 0);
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

bool SharedLibraryFile::read (MemoryBlock& records)
{
    records.reset();
    base.reset();

    // Under the lock: a writer that replaces the file meanwhile does not meet
    // this reader's open file (which would make its replace fail on Windows).
    const Lock lock (file);

    if (! file.existsAsFile())
        return false;

    MemoryBlock image;

    if (file.loadFileAsData (image))
        records = recordsOfImage (image);

    base = records;
    return true;
}

bool SharedLibraryFile::write (const MemoryBlock& library, MemoryBlock& written)
{
    if (numRecords (library) == 0)
        return false;

    const Lock lock (file);
    MemoryBlock fileRecords;

    if (file.existsAsFile())
    {
        MemoryBlock image;

        // What cannot be read might hold another instance's records: it is
        // not replaced by a library that never saw them.
        if (! file.loadFileAsData (image))
            return false;

        fileRecords = recordsOfImage (image);
    }

    auto merged = merge (fileRecords, base, library);
    const int count = (int) numRecords (merged);

    if (count == 0)
        return false;

    const auto image = LibraryFile::buildImage (merged.getData(), count);

    if (! FileMan::replaceFileSafely (file, image.getData(), image.getSize()))
        return false;

    base = merged;
    written = std::move (merged);
    return true;
}

void SharedLibraryFile::wroteAs (const MemoryBlock& records)
{
    base = wholeRecords (records);
}

//==============================================================================
MemoryBlock SharedLibraryFile::merge (const MemoryBlock& fileRecords, const MemoryBlock& base,
                                      const MemoryBlock& library)
{
    if (numRecords (fileRecords) == 0 || sameRecords (fileRecords, base))
        return wholeRecords (library);

    // What this writer removed: the base's records less those its library still holds.
    RecordCounts removed;
    removed.reserve (numRecords (base));

    for (size_t i = 0; i < numRecords (base); ++i)
        ++removed[Record { recordAt (base, i) }];

    // What it added: the library's records beyond the base's copies, in library order.
    std::vector<const char*> added;

    for (size_t i = 0; i < numRecords (library); ++i)
    {
        const Record record { recordAt (library, i) };
        const auto found = removed.find (record);

        if (found != removed.end() && found->second > 0)
            --found->second;
        else
            added.push_back (record.bytes);
    }

    MemoryBlock result;
    result.ensureSize ((numRecords (fileRecords) + added.size()) * recordSize);
    size_t size = 0;

    const auto append = [&] (const char* record)
    {
        result.copyFrom (record, size, recordSize);
        size += recordSize;
    };

    for (size_t i = 0; i < numRecords (fileRecords); ++i)
    {
        const Record record { recordAt (fileRecords, i) };
        const auto found = removed.find (record);

        if (found != removed.end() && found->second > 0)
            --found->second;
        else
            append (record.bytes);
    }

    for (const auto* record : added)
        append (record);

    result.setSize (size);
    return result;
}
