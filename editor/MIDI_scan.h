#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The connection-check overlay. Not built yet: for now an empty component; the
// main component creates it without a size, so it stays invisible.
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    explicit MIDI_scan (MidiCntrState* state);
    ~MIDI_scan() override;

private:
    MidiCntrState* state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
