#include "support/TestHome.h"
#include "synth/FileMan.h"
#include <cstdlib>

namespace testing_support
{
    juce::File freshSettingsFolder()
    {
        const auto folder = FileMan::settingsFolder();

        // Never let a test clear a real user's folder: HOME must be a test folder.
        if (! folder.getFullPathName().contains ("vantorel-test-home"))
            std::abort();

        folder.deleteRecursively();
        return folder;
    }
}
