#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cmath>

// The page's design canvas. The editor page, the sequencer page, the magnified
// view, the keyboard drawer, the bank page and the write dialog are laid out in
// its units times GuiScale, which draws the canvas as wide as the page; the top
// bar keeps its pixels.
namespace PageDesign
{
    constexpr int width = 1148, height = 700;
    constexpr int topBarHeight = 23;   // pixels, at every scale

    constexpr double aspectRatio = (double) width / (double) height;

    // The scale that draws the canvas pageWidth pixels wide.
    inline float scaleFor (int pageWidth) noexcept
    {
        return (float) ((double) pageWidth / (double) width);
    }

    // The largest area at the canvas's proportions that fits an area of
    // w x h, at its top left corner, at least 1 x 1. It takes the whole width
    // wherever the width's height (rounded either way, as hosts round it)
    // fits, else the whole height.
    inline juce::Rectangle<int> fitIn (int w, int h) noexcept
    {
        w = juce::jmax (1, w);
        h = juce::jmax (1, h);
        const double exactHeight = (double) w / aspectRatio;

        if (std::floor (exactHeight) <= (double) h)
            return { 0, 0, w, juce::jlimit (1, h, juce::roundToInt (exactHeight)) };

        return { 0, 0, juce::jlimit (1, w, juce::roundToInt ((double) h * aspectRatio)), h };
    }
}
