#pragma once

#include "pages/WheelCnt.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The keyboard drawer along the bottom of the editor. Its keys and handle are
// not built yet: for now a component with its two (not yet drawn) wheels that
// takes its closed position for the scale and stays in front of the pages.
class KeyBrd : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    explicit KeyBrd (MidiCntrState& state);
    ~KeyBrd() override;

    // Closed position for scale s: (0, 680 s, 1148 s, 172 s); then to front.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    std::unique_ptr<WheelCnt> pitchWheel;   // 0..127, 64 at rest
    std::unique_ptr<WheelCnt> modWheel;     // 0..127

private:
    MidiCntrState* state;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
