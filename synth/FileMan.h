#pragma once

#include "synth/SynthTypes.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The settings folder and its files. (The file dialogs and program-file
// readers of FileMan join these static operations.)
class FileMan : public juce::Component
{
public:
    FileMan();
    ~FileMan() override;

    static juce::File settingsFolder();
    static juce::File settingsFile();
    static juce::File bankDataFile();
    static juce::File portSettingsFile();

    // Replaces target with data safely: the bytes go to a temporary file in the
    // same folder, which is then renamed over the target, so the old file
    // survives any failure. Missing folders are created. Returns false when the
    // new content could not be put in place.
    static bool replaceFileSafely (const juce::File& target, const void* data, size_t size);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileMan)
};
