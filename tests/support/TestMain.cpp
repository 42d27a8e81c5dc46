#include <gtest/gtest.h>
#include "library/ProgramLibrary.h"
#include "support/TestHome.h"
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <csignal>
#include <string>
#include <X11/Xlib.h>

namespace
{
    // Under Xvfb there is no window manager and some window-property atoms do
    // not exist; JUCE installs its own X error handler only in applications, so
    // a plug-in's windows in a test would let Xlib's default handler end the
    // process. Errors are ignored instead, as a host's handler would.
    int ignoreXError (Display*, XErrorEvent*)   { return 0; }

    void ignoreXErrors()
    {
        XSetErrorHandler (ignoreXError);
    }
}

// Every test binary starts here: before anything reads a path, HOME (and the
// XDG folders JUCE consults) point into a fresh temporary folder, so no test
// ever touches a real user's settings. Then JUCE's GUI side is initialised.
int main (int argc, char** argv)
{
    std::string pattern = "/tmp/vantorel-test-home-XXXXXX";
    const char* home = mkdtemp (pattern.data());

    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CACHE_HOME");

    ::testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();

    // As in a host: a write to a pipe or socket whose reader has gone fails
    // with EPIPE where the caller can see it, instead of ending the process.
    std::signal (SIGPIPE, SIG_IGN);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    testing_support::removeLibraryLockFile (LibraryFile::defaultLibraryFile());
    juce::File (home).deleteRecursively();
    return result;
}
