#pragma once

#include "support/NoMidiBackend.h"
#include <juce_core/juce_core.h>

namespace testing_support
{
    // The settings folder under the test's temporary HOME, emptied, so a test
    // starts as on a machine where the plug-in never ran.
    juce::File freshSettingsFolder();
}
