#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The shared images of the on-screen keyboard (and one strip nothing draws),
// decoded once and held for as long as the link state lives.
class QelResor : public juce::Component
{
public:
    QelResor();
    ~QelResor() override;

    juce::Image appBarStripImage;
    juce::Image whiteKeyImage;
    juce::Image whiteKeyDownImage;
    juce::Image blackKeyImage;
    juce::Image blackKeyDownImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelResor)
};
