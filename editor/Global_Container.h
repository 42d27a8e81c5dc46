#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The synthesizer's global settings panel on the MIDI setup page. Not built
// yet: for now an empty component without controls.
class Global_Container : public juce::Component
{
public:
    explicit Global_Container (MidiCntrState* state);
    ~Global_Container() override;

    // The control of global setting globalIndex (0 to 39), or null when the
    // panel has none for it.
    juce::Component* getControl (int globalIndex) const;

private:
    MidiCntrState* state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Global_Container)
};
