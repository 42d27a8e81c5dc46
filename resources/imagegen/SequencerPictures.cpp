// The pictures of the sequencer page.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
namespace
{
    // The background of one step track, stretched by the page over the
    // track's box (522 x 155 design units at every size, so about 1.14 times
    // in x here). A dark screen under a strip for the step buttons (rows 0 to
    // 16), the sixteen step columns faintly banded in groups of four so that
    // the beats read at a glance, and a thin frame. Every pixel is opaque: the
    // track paints nothing beneath it.
    void drawSequencerTrack (Graphics& g)
    {
        const int w = 458, h = 155;
        const int stripBottom = 17;
        const float column = (float) w / 16.0f;

        g.fillAll (Colour (0xff15181c));

        // The button strip.
        g.setGradientFill (ColourGradient (Colour (0xff252a30), 0.0f, 0.0f, Colour (0xff15181c), 0.0f, (float) stripBottom, false));
        g.fillRect (0, 0, w, stripBottom);

        // The screen below it, lighter at the top.
        g.setGradientFill (ColourGradient (Colour (0xff1d232a), 0.0f, (float) stripBottom,
                                           Colour (0xff0e1114), 0.0f, (float) h, false));
        g.fillRect (0, stripBottom, w, h - stripBottom);

        // Beats 2 and 4 a shade lighter, across the screen and the strip.
        for (int beat = 1; beat < 4; beat += 2)
        {
            const float x0 = (float) beat * 4.0f * column;
            g.setColour (Colours::white.withAlpha (0.035f));
            g.fillRect (Rectangle<float> (x0, 0.0f, 4.0f * column, (float) h));
        }

        // A faint glow along the floor of the screen.
        g.setGradientFill (ColourGradient (Colour (0x00000000), 0.0f, (float) h - 26.0f,
                                           Colour (0x2a2287a0), 0.0f, (float) h - 2.0f, false));
        g.fillRect (0, h - 26, w, 24);

        // Step dividers in the strip, a little brighter at every beat.
        for (int i = 1; i < 16; ++i)
        {
            const float x = (float) i * column;
            g.setColour (Colour (i % 4 == 0 ? 0xff39414a : 0xff262c33));
            g.fillRect (Rectangle<float> (x, 1.0f, 1.0f, (float) stripBottom - 2.0f));
        }

        // The line under the strip and the frame.
        g.setColour (Colour (0xff323941));
        g.fillRect (0, stripBottom, w, 1);
        g.setColour (Colour (0xff2c333b));
        g.fillRect (1, 1, w - 2, 1);
        g.setColour (Colour (0xff07080a));
        g.drawRect (0, 0, w, h, 1);
    }
}

PictureList sequencerPictures()
{
    return
    {
        { "sequencerTrack.png", 458, 155, drawSequencerTrack },
    };
}
}
