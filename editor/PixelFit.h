#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>

// The parts of the editor laid out in plain pixels (the top bar, the about
// panel, the progress overlay, the MIDI setup page, the connection check's
// boxes, and the pixel-sized buttons and lists of the bank page and the write
// dialog) keep their own pixels wherever they fit. In an editor too small for
// them they are drawn smaller, all by one factor, so that everything in them
// stays inside the editor and can be clicked: the component is laid out for
// the larger area that its pixels need and given a scale transform that
// brings that area back into the space it has.
namespace PixelFit
{
    // The factor (at most 1) that brings `needed` pixels into `available`.
    inline float factor (int available, int needed) noexcept
    {
        if (needed <= 0 || available >= needed)
            return 1.0f;

        return juce::jmax (1, available) / (float) needed;
    }

    // The size that, drawn `fit` times as large, fills `size` pixels (a
    // rounding error of the division does not add a pixel).
    inline int unscaled (int size, float fit) noexcept
    {
        return fit >= 1.0f ? size : (int) std::ceil ((double) size / (double) fit - 1.0e-3);
    }

    // Gives component, already at its bounds, the transform that draws it
    // `fit` times as large about its top left corner.
    inline void applyFit (juce::Component& component, float fit)
    {
        component.setTransform (fit >= 1.0f ? juce::AffineTransform()
                                             : juce::AffineTransform::scale (fit, fit, (float) component.getX(),
                                                                             (float) component.getY()));
    }

    // Lays component out for an area of width x height at `fit` times its
    // size: layout (w, h) places it for the larger w x h that, drawn `fit`
    // times as large, fills that area, and the transform then draws it so
    // about its top left corner.
    template <typename Layout>
    void layOut (juce::Component& component, int width, int height, float fit, Layout&& layout)
    {
        component.setTransform ({});
        layout (unscaled (width, fit), unscaled (height, fit));
        applyFit (component, fit);
    }

    // Lays component out over `area` of its parent at `fit` times its size:
    // its bounds start at area's top left and are 1 / fit as large as area,
    // and its transform scales it about that corner. With a fit of 1 it simply
    // takes area, without a transform.
    inline void place (juce::Component& component, juce::Rectangle<int> area, float fit)
    {
        layOut (component, area.getWidth(), area.getHeight(), fit,
                [&] (int w, int h) { component.setBounds (area.getX(), area.getY(), w, h); });
    }
}
