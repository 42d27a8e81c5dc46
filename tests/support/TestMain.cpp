#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <string>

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

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
