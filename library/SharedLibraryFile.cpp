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

    bool sameRecord (const char* a, const char* b) noexcept
    {
        return std::memcmp (a, b, recordSize) == 0;
    }

    // A record of a block, compared by its 256 bytes.
    struct Record
    {
        const char* bytes;

        bool operator== (const Record& other) const noexcept   { return sameRecord (bytes, other.bytes); }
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

    // Takes one copy of record from counts; false when counts holds none.
    bool takeOne (RecordCounts& counts, const char* record)
    {
        const auto found = counts.find (Record { record });

        if (found == counts.end() || found->second == 0)
            return false;

        --found->second;
        return true;
    }

    // Writes the merged records to out and returns their number; out has
    // room for the file's records and the library's.
    size_t mergeInto (Records fileRecords, Records base, Records library, char* out)
    {
        if (fileRecords.count == 0 || fileRecords == base)
        {
            if (library.count > 0)
                std::memcpy (out, library.data, library.bytes());

            return library.count;
        }

        // Walk the base and the library together, pairing equal records. A
        // page changes its library by removing records, renaming one in place
        // and appending, so nearly every record pairs up with its own at once;
        // what does not (a page that replaced or reordered its library leaves
        // much) is counted below, which decides.
        std::vector<const char*> baseLeft, libraryLeft;
        size_t b = 0, l = 0;

        while (b < base.count && l < library.count)
        {
            if (sameRecord (base.at (b), library.at (l)))
            {
                ++b;
                ++l;
            }
            else if (b + 1 < base.count && sameRecord (base.at (b + 1), library.at (l)))
            {
                baseLeft.push_back (base.at (b++));
            }
            else
            {
                baseLeft.push_back (base.at (b++));
                libraryLeft.push_back (library.at (l++));
            }
        }

        for (; b < base.count; ++b)
            baseLeft.push_back (base.at (b));

        for (; l < library.count; ++l)
            libraryLeft.push_back (library.at (l));

        // Removed: the base's records left over less the library's copies of
        // them; added: the library's records left over beyond the base's
        // copies, in library order.
        RecordCounts removed;
        removed.reserve (baseLeft.size());

        for (const auto* record : baseLeft)
            ++removed[Record { record }];

        std::vector<const char*> added;
        auto toRemove = baseLeft.size();

        for (const auto* record : libraryLeft)
        {
            if (takeOne (removed, record))
                --toRemove;
            else
                added.push_back (record);
        }

        size_t count = 0;
        const auto append = [&] (const char* record) { std::memcpy (out + count++ * recordSize, record, recordSize); };

        for (size_t i = 0; i < fileRecords.count; ++i)
        {
            if (toRemove > 0 && takeOne (removed, fileRecords.at (i)))
                --toRemove;
            else
                append (fileRecords.at (i));
        }

        for (const auto* record : added)
            append (record);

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
    {
        const auto inFile = recordsOfImage (image);
        records.replaceAll (inFile.data, inFile.bytes());
    }

    base.replaceAll (records.getData(), records.getSize());
    return true;
}

bool SharedLibraryFile::write (const MemoryBlock& library)
{
    const auto ours = recordsIn (library);

    if (ours.count == 0)
        return false;

    const Lock lock (file);
    MemoryBlock oldImage;

    // What cannot be read might hold another instance's records: it is not
    // replaced by a library that never saw them.
    if (file.existsAsFile() && ! file.loadFileAsData (oldImage))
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

    base.replaceAll (bytes + markerSize, count * recordSize);
    return true;
}

void SharedLibraryFile::wroteAs (const MemoryBlock& records)
{
    base.replaceAll (records.getData(), recordsIn (records).bytes());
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
