#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the keyboard drawer (the keys themselves come from
// QelResor). Each is decoded once through juce::ImageCache, keyed by the
// address of its embedded data, so every user shares one decoded image.
namespace KeyboardImages
{
    juce::Image drawerHandleImage();   // 100 x 20
    juce::Image wheelWellImage();      // 81 x 206
    juce::Image wheelStripImage();     // 1891 x 200: 35 frames 54 apart, each 55 wide
    juce::Image velocityBarImage();    // 27 x 13
    juce::Image octaveStripImage();    // 269 x 18: notes 0-127, 75 white keys of 3.573
}
