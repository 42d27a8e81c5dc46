// vantorel_library_writer: another process that writes the default library,
// as a second host with the plug-in's librarian would, for the tests of the
// shared library file. HOME says where the settings folder is.
//
//   vantorel_library_writer add <tag> <rounds>
//       Each round reads the default library, adds the record "<tag> <round>",
//       waits a moment (the page stays open) and writes it back. Every image
//       of the file it reads must be whole. Exit 0 when every round wrote.
//   vantorel_library_writer hold
//       Takes the library's lock, prints "held" and sleeps until it is killed.
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "library/SharedLibraryFile.h"
#include <cstdio>
#include <cstring>

namespace
{
    using namespace juce;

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

    int hold()
    {
        const SharedLibraryFile::Lock lock (LibraryFile::defaultLibraryFile(), 0);

        if (! lock.isHeld())
            return 5;

        std::printf ("held\n");
        std::fflush (stdout);
        Thread::sleep (120000);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "add") == 0)
        return add (argv[2], atoi (argv[3]));

    if (argc == 2 && std::strcmp (argv[1], "hold") == 0)
        return hold();

    std::fprintf (stderr, "usage: %s add <tag> <rounds> | hold\n", argc > 0 ? argv[0] : "vantorel_library_writer");
    return 2;
}
