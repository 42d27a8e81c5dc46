#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the MIDI setup page's global settings panel, each
// decoded once through juce::ImageCache (keyed by the address of its data) and
// shared. A picture that cannot be decoded comes back empty and draws nothing.
namespace SetupImages
{
    juce::Image globalCloseImage();    // 30 x 30, the panel's close box
    juce::Image globalListImage();     // 200 x 18, the field of a value list
    juce::Image globalSwitchImage();   // 105 x 22: off frame at x 0, on frame at x 36, each 35 x 22

    // The knob strip of the global knobs: the editor page's strip, 55 frames
    // of 56 x 56 at a pitch of 58.
    juce::Image globalKnobStrip();

    constexpr int knobFrames = 55;
    constexpr int knobFrameSize = 56;
    constexpr int knobFramePitch = 58;
}
