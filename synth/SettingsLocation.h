#pragma once

#include <juce_core/juce_core.h>

// Where the settings folder "RavlexSettings" lies. On Windows it sits beside
// the user's application-data folder that the shell reports; elsewhere inside
// JUCE's user application-data folder (~/.config on Linux).
namespace SettingsLocation
{
    juce::File settingsFolder();
}
