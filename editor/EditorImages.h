#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the editor shell and its controls. Each is decoded
// once through juce::ImageCache, keyed by the address of its embedded data, so
// every user shares one decoded image. A picture that cannot be decoded comes
// back empty and draws nothing.
namespace EditorImages
{
    juce::Image checkBoxOffImage();      // 15 x 11
    juce::Image checkBoxOnImage();       // 15 x 11
    juce::Image wideButtonOffImage();    // 200 x 22
    juce::Image wideButtonOnImage();     // 200 x 22
    juce::Image lcdBackgroundImage();    // 164 x 43
    juce::Image lcdGlassImage();         // 210 x 66
    juce::Image ledSwitchImage();        // 28 x 9: off frame at x 0, on frame at x 15
    juce::Image aboutBackgroundImage();  // 460 x 260
    juce::Image aboutLogoImage();        // 389 x 162
    juce::Image aboutSynthImage();       // 160 x 93
    juce::Image appBarStripImage();      // 1440 x 78
    juce::Image whiteKeyImage();         // 25 x 152
    juce::Image whiteKeyDownImage();     // 25 x 152
    juce::Image blackKeyImage();         // 16 x 100
    juce::Image blackKeyDownImage();     // 16 x 100
}
