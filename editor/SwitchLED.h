#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a small light with a caption. Each press flips it
// and sends a change message; owners read onState in their callback.
class SwitchLED : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    SwitchLED (const juce::String& caption, float fontHeight);
    ~SwitchLED() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    const juce::String caption;
    bool onState = false;

private:
    juce::Colour textColour { 0xfffefefe };
    float fontHeight;
    juce::Image ledSwitchImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLED)
};
