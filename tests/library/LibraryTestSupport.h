#pragma once

#include "library/ProgramLibrary.h"
#include "synth/DSI_Program.h"
#include "synth/SynthTypes.h"
#include <juce_core/juce_core.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Records, library blocks and files for the librarian's tests.
namespace library_test
{
    // A program record whose bytes depend on seed, with a name and a category.
    inline juce::MemoryBlock makeRecord (const juce::String& name, int category, int seed)
    {
        juce::MemoryBlock record ((size_t) ProgramLayout::recordSize, true);
        auto* bytes = static_cast<juce::uint8*> (record.getData());

        for (int i = 0; i < ProgramLayout::recordSize; ++i)
            bytes[i] = (juce::uint8) (((juce::uint32) seed * 37u + (juce::uint32) i * 11u) & 0x7f);

        bytes[ProgramLayout::categoryByte] = (juce::uint8) category;
        DSI_Program::writeName (bytes, name);
        return record;
    }

    // The record that a writer named tag adds in a round (the library writer
    // program, and the tests that check for its records).
    inline juce::MemoryBlock writerRecord (const juce::String& tag, int round)
    {
        return makeRecord (tag + " " + juce::String (round), round % 26, tag.hashCode() + round);
    }

    // Records back to back, after an optional head.
    inline juce::MemoryBlock joinRecords (std::initializer_list<juce::MemoryBlock> records,
                                          const juce::MemoryBlock& head = {})
    {
        juce::MemoryBlock block (head);

        for (const auto& record : records)
            block.append (record.getData(), record.getSize());

        return block;
    }

    // n records named "Program <i>", category i mod 26.
    inline juce::MemoryBlock numberedRecords (int n, int firstSeed = 0)
    {
        juce::MemoryBlock block;

        for (int i = 0; i < n; ++i)
        {
            const auto record = makeRecord ("Program " + juce::String (i + 1), i % 26, firstSeed + i);
            block.append (record.getData(), record.getSize());
        }

        return block;
    }

    inline juce::MemoryBlock headOf (const char* text)
    {
        return juce::MemoryBlock (text, 13);
    }

    inline juce::File writeFile (const juce::File& file, const juce::MemoryBlock& data)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    // Whether file is a whole library file: 26 + 256 N bytes (N >= 1) between
    // its head and tail markers.
    inline bool isWholeLibraryFile (const juce::File& file)
    {
        juce::MemoryBlock image;
        file.loadFileAsData (image);
        const auto size = image.getSize();
        const auto* bytes = static_cast<const char*> (image.getData());

        return size >= 26 + 256 && (size - 26) % 256 == 0
                && memcmp (bytes, LibraryFile::headMarker, 13) == 0
                && memcmp (bytes + size - 13, LibraryFile::tailMarker, 13) == 0;
    }

    // The names of a library file's records (trailing blanks removed), in order.
    inline juce::StringArray namesInLibraryFile (const juce::File& file)
    {
        juce::MemoryBlock image;
        file.loadFileAsData (image);
        juce::StringArray names;

        for (size_t at = 13; at + 256 <= image.getSize(); at += 256)
            names.add (juce::String (static_cast<const char*> (image.getData()) + at + ProgramLayout::nameStart,
                                     (size_t) ProgramLayout::nameLength).trimEnd());

        return names;
    }

    // While it lives, folder cannot be written: its mode is 0555 and, when the
    // tests run as root (whom modes do not stop), the process acts as the
    // unprivileged user "nobody". Check usable() first.
    class UnwritableFolder
    {
    public:
        explicit UnwritableFolder (const juce::File& folderToLock)
            : folder (folderToLock)
        {
            ok = chmod (folder.getFullPathName().toRawUTF8(), 0555) == 0;

            if (ok && geteuid() == 0)
                ok = droppedRoot = seteuid (65534) == 0;
        }

        ~UnwritableFolder()
        {
            if (droppedRoot)
                (void) ! seteuid (0);

            chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        bool usable() const noexcept   { return ok; }

    private:
        juce::File folder;
        bool ok = false, droppedRoot = false;
    };
}
