#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The magnified view of one section of the editor page. Not built yet: for now
// an empty, hidden component with the calls the main component makes on it.
class FlashPanel : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    explicit FlashPanel (RavlexAudioProcessor& processor);
    ~FlashPanel() override;

    // Shows the edit buffer again in the section on show (none yet).
    void refreshShownGroup();

private:
    RavlexAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashPanel)
};
