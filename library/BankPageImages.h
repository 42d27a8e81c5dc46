#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the bank page and the write dialog. Each is decoded
// once through juce::ImageCache, keyed by the address of its embedded data; a
// picture that cannot be decoded comes back empty and draws nothing.
namespace BankPageImages
{
    juce::Image gridBackgroundImage();   // 246 x 360, laid over the program grid
    juce::Image gridThumbImage();        // 36 x 43; the grid draws its left 25 columns
}
