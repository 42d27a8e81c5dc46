#pragma once

#include "library/Plugin_File.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The librarian window's PRESET BANK page. Not built yet: for now it holds
// the preset list that the main component shows the host's program in.
class Plugin_Bank : public juce::Component
{
public:
    explicit Plugin_Bank (RavlexAudioProcessor& processor);
    ~Plugin_Bank() override;

    Plugin_File& getPresetList() noexcept   { return presetList; }

private:
    RavlexAudioProcessor* processor;
    Plugin_File presetList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_Bank)
};
