#pragma once

#include <juce_core/juce_core.h>
#include <cstring>
#include <functional>
#include <string_view>

// The library file (".m_l"): a 13-byte head marker, the library's records of
// 256 bytes in library order, a 13-byte tail marker. Readers never compare the
// markers: they skip the first 13 bytes and take every whole record after
// them (the tail, shorter than a record, drops out). An empty library is never
// written, so a written file holds 26 + 256 N bytes with N >= 1.
namespace LibraryFile
{
    constexpr int markerSize = 13;
    constexpr int recordSize = 256;
    constexpr int smallestFileWithRecord = markerSize + recordSize;   // 269 bytes

    // "Mopho  Libr >" and "< Mopho  Libr" (two blanks after "Mopho"), without terminator.
    extern const char headMarker[markerSize + 1];
    extern const char tailMarker[markerSize + 1];

    // The number of whole records that begin at byte start of a block of size bytes.
    int recordsFrom (size_t size, size_t start) noexcept;

    // The whole records that follow the head of a file image: what a reader
    // of the default library takes (an empty block for none).
    juce::MemoryBlock recordsOf (const juce::MemoryBlock& image);

    // The file image of numRecords records (an empty block for none).
    juce::MemoryBlock buildImage (const void* records, int numRecords);

    // The default library "vurLib.m_l" in the settings folder, which keeps the
    // library from one use of the librarian to the next.
    juce::File defaultLibraryFile();

    // The one hash of a record's 256 bytes.
    inline size_t recordHash (const void* record) noexcept
    {
        return std::hash<std::string_view>() (std::string_view (static_cast<const char*> (record), (size_t) recordSize));
    }

    // A record in a block that someone else owns, as the key of a set or a
    // count of records: equal when all 256 bytes are equal. Its hash is taken
    // once, when the key is made.
    struct RecordKey
    {
        RecordKey (const void* record) noexcept : bytes (record), hash (recordHash (record)) {}

        bool operator== (const RecordKey& other) const noexcept
        {
            return hash == other.hash && std::memcmp (bytes, other.bytes, (size_t) recordSize) == 0;
        }

        const void* bytes;
        size_t hash;
    };

    struct RecordKeyHash
    {
        size_t operator() (const RecordKey& key) const noexcept   { return key.hash; }
    };
}
