#pragma once

#include "pages/QelCont.h"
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

    // Lays out section `section` centred in centreWidth.
    void showGroup (int section, int centreWidth);

    // The view's own control shows value when its section is on show (a null control is ignored).
    void setControlValue (QelCont* control, int value);

    void setControlsShowing (bool showing);

    // The view's own controls by parameter index (0 to 114).
    juce::OwnedArray<QelCont> controls;

private:
    RavlexAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashPanel)
};
