// The pictures of the bank page and the write dialog: the texture laid over
// the program grid and the grid's scroll-bar thumb.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
namespace
{
    // A dark, cool glass that the grid draws at a quarter of its strength under
    // and over its rows: a vertical shade, a soft sheen from the upper left and
    // faint scan lines. It is stretched to the grid's size, so nothing in it
    // needs to line up with the rows.
    void drawGridBackground (Graphics& g)
    {
        const int w = 246, h = 360;

        g.setGradientFill (ColourGradient (Colour (0xff3a5866), 0.0f, 0.0f, Colour (0xff121b21), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        ColourGradient sheen (Colours::white.withAlpha (0.16f), 0.0f, 0.0f,
                              Colours::white.withAlpha (0.0f), (float) w * 0.8f, (float) h * 0.45f, false);
        g.setGradientFill (sheen);
        Path glint;
        glint.startNewSubPath (0.0f, 0.0f);
        glint.lineTo ((float) w, 0.0f);
        glint.lineTo ((float) w, (float) h * 0.18f);
        glint.quadraticTo ((float) w * 0.45f, (float) h * 0.26f, 0.0f, (float) h * 0.55f);
        glint.closeSubPath();
        g.fillPath (glint);

        g.setColour (Colours::black.withAlpha (0.10f));

        for (int y = 1; y < h; y += 3)
            g.fillRect (0, y, w, 1);

        // A darker rim, so the edges of the grid read as a recess.
        g.setColour (Colours::black.withAlpha (0.35f));
        g.drawRect (0, 0, w, h, 2);
    }

    // The thumb: a brushed-steel pad with three grip lines. The grid draws its
    // left 25 columns, which end in a right edge of their own (column 24); the
    // face goes on to a second right edge in the last column, for the lists
    // that draw all 36 columns.
    void drawGridThumb (Graphics& g)
    {
        const int w = 36, h = 43;

        const auto drawPad = [&g, h] (float right)
        {
            const Rectangle<float> pad (0.5f, 0.5f, right - 0.5f, (float) h - 1.0f);
            g.setGradientFill (ColourGradient (Colour (0xffd9e3e8), 0.0f, 0.0f, Colour (0xff7f8d94), right, 0.0f, false));
            g.fillRoundedRectangle (pad, 3.0f);
            g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.45f), 0.0f, 0.0f,
                                               Colours::white.withAlpha (0.0f), 0.0f, (float) h * 0.5f, false));
            g.fillRoundedRectangle (pad.withHeight ((float) h * 0.5f), 3.0f);
            g.setColour (Colour (0xff2c3438));
            g.drawRoundedRectangle (pad, 3.0f, 1.0f);
        };

        drawPad ((float) w);
        drawPad (25.0f);

        // Grip lines across both faces, each a dark groove with a light lip.
        for (int i = -1; i <= 1; ++i)
        {
            const int y = h / 2 + i * 5;
            g.setColour (Colour (0xff3e484d));
            g.fillRect (5, y, 15, 1);
            g.fillRect (28, y, 5, 1);
            g.setColour (Colours::white.withAlpha (0.7f));
            g.fillRect (5, y + 1, 15, 1);
            g.fillRect (28, y + 1, 5, 1);
        }

        // The accent strip on the left: the product's orange.
        g.setColour (deepOrange);
        g.fillRect (2, 4, 1, h - 8);
    }
}

PictureList bankPictures()
{
    return
    {
        { "gridBackground.png", 246, 360, drawGridBackground },
        { "gridThumb.png",       36,  43, drawGridThumb },
    };
}
}
