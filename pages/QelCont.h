#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// A parameter control of the editor page (knob, value list or switch). Not
// built yet: for now a component that knows its parameter and the value it
// was last told to show.
class QelCont : public juce::Component
{
public:
    explicit QelCont (RavlexAudioProcessor& processor);
    ~QelCont() override;

    // The next value shown is drawn even when it equals the current one.
    void invalidateValue();
    void setDisplayedValue (int value, const juce::String& text);

    int paramIndex = -1;
    int section = -1;          // the editor page's section, -1 for none
    int displayedValue = 0;

private:
    RavlexAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelCont)
};
