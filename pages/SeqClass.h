#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// One sequencer track of 16 steps. Not built yet: for now it keeps the step
// values it is told to show.
class SeqClass : public juce::Component
{
public:
    SeqClass (RavlexAudioProcessor& processor, int trackIndex);
    ~SeqClass() override;

    // The value (clamped to 0..127) shown at step 0..15.
    void setStep (int step, int value);
    int getStep (int step) const noexcept   { return juce::isPositiveAndBelow (step, 16) ? stepValues[step] : 0; }

    const int trackIndex;

private:
    RavlexAudioProcessor* processor;
    int stepValues[16] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqClass)
};
