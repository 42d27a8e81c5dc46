// vantorel_library_writer: another process that writes the default library,
// as a second host with the plug-in's librarian would, for the tests of the
// shared library file. HOME says where the settings folder is. A gate is a
// system lock that the test holds; a process that waits at it goes on when
// the test lets it go.
//
//   vantorel_library_writer add <tag> <rounds>
//       Each round reads the default library, adds the record "<tag> <round>",
//       waits a moment (the page stays open) and writes it back. Every image
//       of the file it reads must be whole. Exit 0 when every round wrote.
//   vantorel_library_writer page <tag> <gate>
//       One page: reads the default library, adds the record "<tag> 0",
//       prints "read", waits at the gate and writes. Exit 0 when it wrote.
//   vantorel_library_writer hold <gate>
//       A writer slow between its read and its rename: takes the library's
//       lock, reads the file and builds its image with the record "Holder"
//       appended, prints "held", waits at the gate and then replaces the
//       file with that image, still holding the lock.
//   vantorel_library_writer hold
//       Takes the library's lock, prints "held" and sleeps until it is killed.
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "library/SharedLibraryFile.h"
#include "synth/FileMan.h"
#include <cstdio>
#include <cstring>

namespace
{
    using namespace juce;

    void say (const char* text)
    {
        std::printf ("%s\n", text);
        std::fflush (stdout);
    }

    // Waits until the test lets the gate go (a minute at the most).
    bool passGate (const String& gateName)
    {
        InterProcessLock gate (gateName);

        if (! gate.enter (60000))
            return false;

        gate.exit();
        return true;
    }

    int add (const String& tag, int rounds)
    {
        const auto file = LibraryFile::defaultLibraryFile();
        Random random ((int64) tag.hashCode());

        for (int round = 0; round < rounds; ++round)
        {
            SharedLibraryFile shared (file);
            MemoryBlock library;
            shared.read (library);

            if (file.existsAsFile() && ! library_test::isWholeLibraryFile (file))
            {
                std::fprintf (stderr, "round %d: the file was not whole (%d bytes)\n", round, (int) file.getSize());
                return 3;
            }

            const auto record = library_test::writerRecord (tag, round);
            library.append (record.getData(), record.getSize());
            Thread::sleep (random.nextInt (4));

            if (! shared.write (library))
            {
                std::fprintf (stderr, "round %d: nothing written\n", round);
                return 4;
            }
        }

        return 0;
    }

    int page (const String& tag, const String& gateName)
    {
        SharedLibraryFile shared (LibraryFile::defaultLibraryFile());
        MemoryBlock library;
        shared.read (library);

        const auto record = library_test::writerRecord (tag, 0);
        library.append (record.getData(), record.getSize());
        say ("read");

        if (! passGate (gateName))
            return 6;

        return shared.write (library) ? 0 : 4;
    }

    int hold (const String& gateName)
    {
        const auto file = LibraryFile::defaultLibraryFile();
        const SharedLibraryFile::Lock lock (file, 0);

        if (! lock.isHeld())
            return 5;

        if (gateName.isEmpty())
        {
            say ("held");
            Thread::sleep (120000);
            return 0;
        }

        MemoryBlock image;
        file.loadFileAsData (image);
        auto records = LibraryFile::recordsOf (image);
        const auto holder = library_test::makeRecord ("Holder", 3, 3);
        records.append (holder.getData(), holder.getSize());
        image = LibraryFile::buildImage (records.getData(), (int) (records.getSize() / LibraryFile::recordSize));
        say ("held");

        if (! passGate (gateName))
            return 6;

        return FileMan::replaceFileSafely (file, image.getData(), image.getSize()) ? 0 : 4;
    }
}

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "add") == 0)
        return add (argv[2], atoi (argv[3]));

    if (argc == 4 && std::strcmp (argv[1], "page") == 0)
        return page (argv[2], argv[3]);

    if ((argc == 2 || argc == 3) && std::strcmp (argv[1], "hold") == 0)
        return hold (argc == 3 ? String (argv[2]) : String());

    std::fprintf (stderr, "usage: %s add <tag> <rounds> | page <tag> <gate> | hold [<gate>]\n",
                  argc > 0 ? argv[0] : "vantorel_library_writer");
    return 2;
}
