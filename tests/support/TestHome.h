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
    // in /var/tmp (or /tmp). A library file's lock is named after its path,
    // which lies in a temporary HOME: once no process uses that library any
    // more, its lock file goes too, so that test runs leave nothing behind.
    inline void removeLibraryLockFile (const juce::File& libraryFile)
    {
       #if JUCE_LINUX
        juce::File folder ("/var/tmp");

        if (! folder.isDirectory())
            folder = juce::File ("/tmp");

        folder.getChildFile (SharedLibraryFile::Lock::nameFor (libraryFile)).deleteFile();
       #else
        juce::ignoreUnused (libraryFile);
       #endif
    }
}
