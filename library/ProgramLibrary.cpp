/*
 * Builds and reads the library file image: a head marker, whole 256-byte records, then a tail
 * marker. recordsOf skips the head and keeps every whole record after it, so the shorter tail
 * falls away. buildImage writes the three parts in that order.
 */
#include "library/ProgramLibrary.h"
#include "synth/FileMan.h"

using namespace juce;

namespace LibraryFile
{
    const char headMarker[markerSize + 1] = "Mopho  Libr >";
    const char tailMarker[markerSize + 1] = "< Mopho  Libr";

    int recordsFrom (size_t size, size_t start) noexcept
    {
        if (size <= start)
            return 0;

        // Whole records only, capped at int's maximum. A 538-byte file read from byte 13 leaves
        // 525 bytes, which is 2 records and 13 spare.
        return (int) jmin ((size - start) / (size_t) recordSize, (size_t) std::numeric_limits<int>::max());
    }

    MemoryBlock recordsOf (const MemoryBlock& image)
    {
        const int count = recordsFrom (image.getSize(), markerSize);

        if (count == 0)
            return {};

        return MemoryBlock (static_cast<const char*> (image.getData()) + markerSize, (size_t) count * recordSize);
    }

    MemoryBlock buildImage (const void* records, int numRecords)
    {
        // A null source or a count of zero or less gives an empty image, so nothing is ever
        // written with markers alone.
        if (records == nullptr || numRecords <= 0)
            return {};

        const size_t recordBytes = (size_t) numRecords * (size_t) recordSize;
        MemoryBlock image (recordBytes + 2 * markerSize, false);
        auto* out = static_cast<char*> (image.getData());

        std::memcpy (out, headMarker, markerSize);
        std::memcpy (out + markerSize, records, recordBytes);
        std::memcpy (out + markerSize + recordBytes, tailMarker, markerSize);
        return image;
    }

    File defaultLibraryFile()
    {
        return FileMan::settingsFolder().getChildFile ("vurLib.m_l");
    }
}
