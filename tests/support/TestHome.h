#pragma once

#include "library/SharedLibraryFile.h"
#include "support/NoMidiBackend.h"
#include <juce_core/juce_core.h>

namespace testing_support
{
    // The settings folder under the test's temporary HOME, emptied, so a test
    // starts as on a machine where the plug-in never ran.
    juce::File freshSettingsFolder();

    // On Linux JUCE keeps a system lock as an empty file named after the lock
    // in /var/tmp (or /tmp). Once no process uses a lock of a test any more,
    // its file goes too, so that test runs leave nothing behind.
    inline void removeSystemLockFile (const juce::String& lockName)
    {
       #if JUCE_LINUX
        juce::File folder ("/var/tmp");

        if (! folder.isDirectory())
            folder = juce::File ("/tmp");

        folder.getChildFile (lockName).deleteFile();
       #else
        juce::ignoreUnused (lockName);
       #endif
    }

    // A library file's lock is named after its path, which lies in a temporary HOME.
    inline void removeLibraryLockFile (const juce::File& libraryFile)
    {
        removeSystemLockFile (SharedLibraryFile::Lock::nameFor (libraryFile));
    }

    // A gate for other processes: a system lock of a name of its own, held
    // from construction until open(). A process waits at it by taking the
    // lock and letting it go again (vantorel_library_writer does).
    class ProcessGate
    {
    public:
        ProcessGate()
            : name ("Vantorel-test-gate-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())),
              lock (name)
        {
            closed = lock.enter (0);
        }

        ~ProcessGate()
        {
            open();
            removeSystemLockFile (name);
        }

        const juce::String& getName() const noexcept    { return name; }
        bool isClosed() const noexcept                  { return closed; }

        void open()
        {
            if (closed)
                lock.exit();

            closed = false;
        }

    private:
        juce::String name;
        juce::InterProcessLock lock;
        bool closed = false;
    };
}
