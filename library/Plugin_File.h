#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The list of the host's 128 programs on the preset bank page. Not built yet:
// for now it keeps which row is selected.
class Plugin_File : public juce::Component
{
public:
    explicit Plugin_File (RavlexAudioProcessor& processor);
    ~Plugin_File() override;

    // Selects row 0..127 and scrolls it into view.
    void showRow (int row);
    int getSelectedRow() const noexcept   { return selectedRow; }

private:
    RavlexAudioProcessor* processor;
    int selectedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_File)
};
