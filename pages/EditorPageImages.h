#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the editor page and its controls. Each is decoded
// once through juce::ImageCache, keyed by the address of its embedded data, so
// every control of every page shares one decoded image. A picture that cannot
// be decoded comes back empty and draws nothing.
namespace EditorPageImages
{
    // Knob filmstrip, 3188 x 56: frame n (0 to 54) is the 56 x 56 block at x 58 n.
    // The pointer turns from about seven o'clock at frame 0 to about five o'clock at 54.
    juce::Image knobStripImage();

    // LED strip, 74 x 20: off is the 37 x 20 block at x 0, on the block at x 36.
    juce::Image switchStripImage();

    juce::Image listFieldImage();           // 200 x 18, the value list's field
    juce::Image listArrowImage();           // 14 x 18, the arrow at the list's right end
    juce::Image listLabelImage();           // 113 x 17, translucent overlay (left 100 x 17 used)
    juce::Image envelopeBackgroundImage();  // 218 x 73, the envelope graph's panel
    juce::Image synthLogoImage();           // 200 x 65, the synthesizer's model name
    juce::Image synthMakerLogoImage();      // 179 x 52, the maker's mark, white on clear

    // The knob strip's 55 frames shrunk to size x size pixels each, side by
    // side (frame n at x size n), resampled once per size with high quality
    // and kept in juce::ImageCache while in use, so that a knob draws its frame
    // without resampling at every paint. With an opaque background the frames
    // come already laid over it (an opaque image); otherwise they keep their
    // transparency.
    juce::Image knobFramesAtSize (int size, juce::Colour background);

    // The part of every frame of such an image that holds the knob (the rest
    // is clear, or the background), in the coordinates of one frame.
    juce::Rectangle<int> knobFrameContent (const juce::Image& frames);

    constexpr int knobFrameCount = 55;
    constexpr int knobFramePitch = 58;
    constexpr int knobFrameSize = 56;
}
