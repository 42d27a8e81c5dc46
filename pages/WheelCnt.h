#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The pitch-bend or modulation wheel of the keyboard drawer. Not built yet:
// for now it keeps its position (0..127).
class WheelCnt : public juce::Component
{
public:
    WheelCnt (MidiCntrState& state, int initialValue, bool pitch);
    ~WheelCnt() override;

    // The wheel shows value (clamped to 0..127); with sendToSynth it also
    // reaches the synthesizer and the host.
    void setValue (int value, bool sendToSynth);
    int getValue() const noexcept   { return value; }

    const bool pitch;

private:
    MidiCntrState* state;
    int value = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
