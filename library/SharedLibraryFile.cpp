#include "library/SharedLibraryFile.h"
#include "library/ProgramLibrary.h"
#include "synth/FileMan.h"
#include <algorithm>
#include <cstdint>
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

    bool sameRecord (const char* a, const char* b) noexcept
    {
        return std::memcmp (a, b, recordSize) == 0;
    }

    // A quick look at a record: six of its 8-byte words (sound, category,
    // name) mixed. Equal records look the same; few different ones do.
    uint32_t glanceAt (const char* record) noexcept
    {
        static constexpr size_t wordsAt[] = { 0, 40, 80, 112, 184, 192 };
        uint64_t look = 0;

        for (const auto at : wordsAt)
        {
            uint64_t word;
            std::memcpy (&word, record + at, sizeof (word));
            look = (look ^ word) * 0x9e3779b97f4a7c15ull;
        }

        return (uint32_t) (look >> 32);
    }

    // The copies of a record in the base, the library and the file, and how
    // many of them the walks over the file and the library have met so far.
    struct Copies
    {
        int inBase = 0, inLibrary = 0, inFile = 0;
        int metInFile = 0, metInLibrary = 0;
    };

    // The copies that a merge counts: of the base's and the library's records
    // when it is made, of the file's as the merge asks (ofFileRecord).
    //
    // A record with as many copies in the base as in the library keeps every
    // copy the file holds and adds none, so that only the others need to be
    // counted. A walk pairs the base's records with the library's in order,
    // as a page changes its library: it removes records (often a few in one
    // place), renames one in place and appends. When the walk leaves little
    // unpaired, only the records left over are counted, and a quick look at
    // a record (taken while the walk has it at hand) tells most others apart
    // before its hash is taken. When much is left over (a library put in a
    // new order), every record is counted.
    class CopyCounts
    {
    public:
        CopyCounts (Records base, Records library)
        {
            std::vector<const char*> left;
            std::vector<uint32_t> looks (base.count + library.count);
            auto* baseLooks = looks.data();
            auto* libraryLooks = baseLooks + base.count;

            if (! pairUp (base, library, left, baseLooks, libraryLooks))
            {
                countEveryRecord (base, library);
                return;
            }

            for (const auto* record : left)
                copies.try_emplace (LibraryFile::RecordKey (record));

            // At least 32 bits a counted record (2 MB of bits at most): few
            // others look like one.
            lookBits = 10;

            while (lookBits < 24 && ((size_t) 1 << lookBits) < 32 * copies.size())
                ++lookBits;

            looked.assign (((size_t) 1 << lookBits) / 64, 0);

            for (const auto& counted : copies)
                markLook (glanceAt (static_cast<const char*> (counted.first.bytes)));

            for (size_t i = 0; i < base.count; ++i)
                if (auto* c = find (base.at (i), baseLooks[i]))
                    ++c->inBase;

            for (size_t i = 0; i < library.count; ++i)
                if (auto* c = find (library.at (i), libraryLooks[i]))
                    addLibraryCopy (library.at (i), *c);
        }

        // The copies of a record of the file; null when it is not counted.
        Copies* ofFileRecord (const char* record)
        {
            auto* c = everyRecord ? &copies[LibraryFile::RecordKey (record)] : find (record, glanceAt (record));

            if (c != nullptr)
                ++c->inFile;

            return c;
        }

        // The library's counted records, in library order.
        const std::vector<std::pair<const char*, Copies*>>& libraryCopies() const noexcept   { return ofLibrary; }

    private:
        static constexpr size_t removedInOnePlace = 16;   // how far the walk looks ahead in the base

        // The walk: pairs base and library records, takes the look of each and
        // puts what pairs with nothing in left. False, the walk given up, once
        // more than a quarter of the records would be left over.
        static bool pairUp (Records base, Records library, std::vector<const char*>& left,
                            uint32_t* baseLooks, uint32_t* libraryLooks)
        {
            const auto maxLeft = std::max<size_t> (64, (base.count + library.count) / 4);
            size_t b = 0, l = 0;

            const auto leaveBase = [&] { baseLooks[b] = glanceAt (base.at (b)); left.push_back (base.at (b++)); };
            const auto leaveLibrary = [&] { libraryLooks[l] = glanceAt (library.at (l)); left.push_back (library.at (l++)); };

            while (b < base.count && l < library.count)
            {
                if (sameRecord (base.at (b), library.at (l)))
                {
                    baseLooks[b] = libraryLooks[l] = glanceAt (base.at (b));
                    ++b;
                    ++l;
                    continue;
                }

                // Records removed here: the library's record comes a little later in the base.
                const auto end = std::min (base.count, b + 1 + removedInOnePlace);
                auto next = b + 1;

                while (next < end && ! sameRecord (base.at (next), library.at (l)))
                    ++next;

                if (next < end)
                {
                    while (b < next)
                        leaveBase();
                }
                else
                {
                    // Renamed in place, or new.
                    leaveBase();
                    leaveLibrary();
                }

                if (left.size() > maxLeft)
                    return false;
            }

            if (left.size() + (base.count - b) + (library.count - l) > maxLeft)
                return false;

            while (b < base.count)
                leaveBase();

            while (l < library.count)
                leaveLibrary();

            return true;
        }

        void countEveryRecord (Records base, Records library)
        {
            everyRecord = true;
            copies.reserve (base.count + library.count);

            for (size_t i = 0; i < base.count; ++i)
                ++copies[LibraryFile::RecordKey (base.at (i))].inBase;

            for (size_t i = 0; i < library.count; ++i)
                addLibraryCopy (library.at (i), copies[LibraryFile::RecordKey (library.at (i))]);
        }

        void addLibraryCopy (const char* record, Copies& c)
        {
            ++c.inLibrary;
            ofLibrary.emplace_back (record, &c);
        }

        size_t bitOf (uint32_t look) const noexcept     { return (size_t) (look >> (32 - lookBits)); }

        void markLook (uint32_t look) noexcept
        {
            const auto bit = bitOf (look);
            looked[bit / 64] |= (uint64_t) 1 << (bit % 64);
        }

        Copies* find (const char* record, uint32_t look)
        {
            const auto bit = bitOf (look);

            if ((looked[bit / 64] & ((uint64_t) 1 << (bit % 64))) == 0)
                return nullptr;

            const auto found = copies.find (LibraryFile::RecordKey (record));
            return found != copies.end() ? &found->second : nullptr;
        }

        std::unordered_map<LibraryFile::RecordKey, Copies, LibraryFile::RecordKeyHash> copies;
        std::vector<std::pair<const char*, Copies*>> ofLibrary;
        std::vector<uint64_t> looked;
        size_t lookBits = 0;
        bool everyRecord = false;
    };

    // Makes block size bytes long, in the memory it holds when it has that
    // size already (a block of another size is made afresh, not copied first).
    void resizeAfresh (MemoryBlock& block, size_t size)
    {
        if (block.getSize() != size)
        {
            block.reset();
            block.setSize (size);
        }
    }

    // Copies source into target, in the memory target holds when its size is
    // the same. An empty source copies no byte (its data may be null).
    void copyInto (MemoryBlock& target, const MemoryBlock& source)
    {
        resizeAfresh (target, source.getSize());

        if (! source.isEmpty())
            std::memcpy (target.getData(), source.getData(), source.getSize());
    }

    // The records of a merge, as runs of records where they already are (in
    // the file's image, in the library), in order.
    struct Merged
    {
        std::vector<FileMan::Piece> runs;
        size_t count = 0;

        void add (const char* first, size_t records)
        {
            if (records == 0)
                return;

            const auto bytes = records * recordSize;

            if (! runs.empty() && static_cast<const char*> (runs.back().data) + runs.back().size == first)
                runs.back().size += bytes;
            else
                runs.push_back ({ first, bytes });

            count += records;
        }

        void copyTo (char* out) const noexcept
        {
            for (const auto& run : runs)
            {
                std::memcpy (out, run.data, run.size);
                out += run.size;
            }
        }
    };

    // Adds a file's records to merged, less the first copies of what the
    // writer removed (as counted); a record that is not counted keeps every
    // copy.
    void addKeptRecords (Merged& merged, Records fileRecords, CopyCounts& counts)
    {
        size_t unseen = 0;

        for (size_t i = 0; i < fileRecords.count; ++i)
        {
            if (auto* c = counts.ofFileRecord (fileRecords.at (i)))
            {
                merged.add (fileRecords.at (unseen), i - unseen);
                unseen = i + 1;

                if (++c->metInFile > c->inBase - c->inLibrary)
                    merged.add (fileRecords.at (i), 1);
            }
        }

        merged.add (fileRecords.at (unseen), fileRecords.count - unseen);
    }

    // The records that SharedLibraryFile::merge gives.
    Merged mergeRecords (Records fileRecords, Records base, Records library)
    {
        Merged merged;

        if (fileRecords.count == 0 || fileRecords == base)
        {
            merged.add (library.data, library.count);
            return merged;
        }

        CopyCounts counts (base, library);
        addKeptRecords (merged, fileRecords, counts);

        // The writer's added copies that the file does not hold yet.
        for (const auto& [record, c] : counts.libraryCopies())
            if (++c->metInLibrary > std::max (c->inBase, c->inFile))
                merged.add (record, 1);

        return merged;
    }

    // Takes out of records the first copies of what a write took out of the
    // file: the file before the write counts as the base and the file after
    // it as the library, as if a writer had removed them. (A write adds
    // copies of a record or removes some, never both.)
    void takeOutRemoved (MemoryBlock& records, Records before, Records after)
    {
        CopyCounts counts (before, after);
        Merged kept;
        addKeptRecords (kept, recordsIn (records), counts);

        // The kept records move up in place, in order.
        auto* out = static_cast<char*> (records.getData());

        for (const auto& run : kept.runs)
        {
            if (out != run.data)
                std::memmove (out, run.data, run.size);

            out += run.size;
        }

        records.setSize (kept.count * recordSize);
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
    FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    const auto length = jmax ((int64) 0, in.getTotalLength());
    image.setSize ((size_t) length);
    auto* bytes = static_cast<char*> (image.getData());

    // Straight into the block, in pieces that an int counts.
    for (int64 done = 0; done < length;)
    {
        const auto got = in.read (bytes + done, (int) jmin (length - done, (int64) 1 << 30));

        if (got <= 0)
            return false;

        done += got;
    }

    return true;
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
    copyInto (base, records);
    return exists;
}

bool SharedLibraryFile::peek (MemoryBlock& records)
{
    const bool exists = readRecords (records);

    if (! peeked.has_value())
        peeked.emplace();

    copyInto (*peeked, records);
    return exists;
}

void SharedLibraryFile::took()
{
    if (! peeked.has_value())
        return;

    base = std::move (*peeked);
    peeked.reset();
}

void SharedLibraryFile::tookAppended (MemoryBlock& held)
{
    if (! peeked.has_value())
        return;

    held = merge (*peeked, base, held);
    base = std::move (*peeked);
    peeked.reset();
}

bool SharedLibraryFile::write (const MemoryBlock& library, int lockTimeoutMs)
{
    // The merge's records stay where they are until the base takes them, so
    // a library that is the base itself is merged from a copy.
    const bool isBase = &library == &base;
    const MemoryBlock copyOfBase (isBase ? base : MemoryBlock());
    const auto ours = recordsIn (isBase ? copyOfBase : library);

    if (ours.count == 0)
        return false;

    const Lock lock (file, lockTimeoutMs);
    MemoryBlock image;

    // What cannot be read might hold another instance's records: it is not
    // replaced by a library that never saw them.
    if (file.existsAsFile() && ! readImage (image))
        return false;

    const auto inFile = (size_t) LibraryFile::recordsFrom (image.getSize(), markerSize);
    const Records inImage { inFile > 0 ? static_cast<const char*> (image.getData()) + markerSize : nullptr, inFile };
    const auto merged = mergeRecords (inImage, recordsIn (base), ours);

    if (merged.count == 0)
        return false;

    // Head, merged records, tail.
    std::vector<FileMan::Piece> pieces;
    pieces.reserve (merged.runs.size() + 2);
    pieces.push_back ({ LibraryFile::headMarker, markerSize });
    pieces.insert (pieces.end(), merged.runs.begin(), merged.runs.end());
    pieces.push_back ({ LibraryFile::tailMarker, markerSize });

    if (! FileMan::replaceFileSafely (file, pieces))
        return false;

    // The base takes the new records in its own block when their size is
    // the same.
    resizeAfresh (base, merged.count * recordSize);
    merged.copyTo (static_cast<char*> (base.getData()));

    if (peeked.has_value())
        takeOutRemoved (*peeked, inImage, recordsIn (base));

    return true;
}

//==============================================================================
MemoryBlock SharedLibraryFile::merge (const MemoryBlock& fileRecords, const MemoryBlock& base,
                                      const MemoryBlock& library)
{
    const auto merged = mergeRecords (recordsIn (fileRecords), recordsIn (base), recordsIn (library));
    MemoryBlock result (merged.count * recordSize, false);
    merged.copyTo (static_cast<char*> (result.getData()));
    return result;
}
