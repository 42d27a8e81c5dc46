#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The MIDI setup page. Not built yet: for now an empty overlay that keeps the
// port lists, the selection and the open flags the main component gives it and
// takes the bounds of its layout.
class MIDI_Setup : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    explicit MIDI_Setup (MidiCntrState* state);
    ~MIDI_Setup() override;

    // Each list becomes "NONE" followed by the given device names.
    void setPortLists (const juce::StringArray& inputDeviceNames, const juce::StringArray& outputDeviceNames);

    // Places the page at (0, 23, w, h) and shows it.
    void layoutPage (int w, int h);

    juce::StringArray inputNames, outputNames;
    int selectedInput = 0, selectedOutput = 0;
    bool inputOpen = false, outputOpen = false;

private:
    MidiCntrState* state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
