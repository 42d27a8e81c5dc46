#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The velocity indicator of the keyboard drawer: a bar filled from the bottom
// up to the velocity of the on-screen keys, with the number beside it. A drag
// on the bar sets the velocity (the top edge gives 127). Velocities 0 to 5 make
// the keys take their velocity from the height of the press.
class VelIndClass : public juce::Component
{
public:
    static constexpr int designX = 20, designY = 38, designWidth = 70, designHeight = 120;

    explicit VelIndClass (MidiCntrState& state);
    ~VelIndClass() override;

    // Bounds (20, 38, 70, 120) x s.
    void setScale (float s);

    // Clamped to 0..127; a new value is shown and becomes the keys' velocity.
    void setVelocity (int velocity);
    int getShownVelocity() const noexcept   { return shownVelocity; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    MidiCntrState* state;
    int shownVelocity = -1;
    float scale = 1.0f;
    bool dragging = false;
    juce::Image velocityBarImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelIndClass)
};
