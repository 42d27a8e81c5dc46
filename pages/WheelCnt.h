#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The pitch-bend or modulation wheel of the keyboard drawer: a picture of a
// wheel in 35 positions for the values 0 to 127. Dragging up raises the value
// one step per pixel; the pitch wheel springs back to 64 when let go. A moved
// wheel reaches the synthesizer and the host (sendWheelPosition); a wheel moved
// by the synthesizer's own wheel shows the position and sends nothing.
class WheelCnt : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int minimum = 0;
    static constexpr int maximum = 127;
    static constexpr int pitchRest = 64;
    static constexpr int designY = 45, designWidth = 31, designHeight = 112;

    // Frames of the picture: 35, 54 pixels apart, each 55 x 200.
    static constexpr int lastFrame = 34;
    static constexpr int frameStep = 54, frameWidth = 55, frameHeight = 200;

    WheelCnt (MidiCntrState& state, int initialValue, bool pitch);
    ~WheelCnt() override;

    // Stored design bounds (x, 45, 31, 112), which also become the bounds.
    void setLayout (int x);

    // Bounds = stored design bounds x s.
    void setScale (float s);

    // The wheel shows value (clamped to 0..127); an unchanged value does
    // nothing. With sendToSynth it also reaches the synthesizer and the host.
    void setValue (int value, bool sendToSynth);
    int getValue() const noexcept        { return value; }
    int getFrameIndex() const noexcept   { return frameIndex; }

    const bool pitch;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    // The one place where a moved wheel leaves the editor, through the host
    // routing: the pitch wheel as pitch bend (position x 128), the modulation
    // wheel as controller 1, on the link's channel, to the synthesizer and to
    // the host (host parameters 441 and 186 in the VST3 module, MIDI events in
    // the VST2 module).
    void sendWheelPosition (int position);

    MidiCntrState* state;
    int value = 0;
    int frameIndex = 0;
    float scale = 1.0f;
    juce::Rectangle<int> designBounds { 0, designY, designWidth, designHeight };
    int dragStartY = 0, dragStartValue = 0;
    juce::Image wheelStripImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
