// The pictures of the keyboard drawer: the drawer's handle, the well behind
// each wheel, the wheel itself in 35 positions, the readout behind the
// velocity number and the miniature keyboard of the octave strip.
//
// | file               | size       | what                                             |
// |--------------------|------------|--------------------------------------------------|
// | drawerHandle.png   | 100 x 20   | the handle strip, stretched over the drawer      |
// | wheelWell.png      | 81 x 206   | the recess a wheel turns in, with a tick scale   |
// | wheelStrip.png     | 1891 x 200 | 35 frames of a wheel, 54 apart, each 55 wide     |
// | velocityBar.png    | 27 x 13    | the readout behind the velocity number           |
// | octaveStrip.png    | 269 x 18   | all 128 notes, 75 white keys of 3.573, octave 25 |

#include "Pictures.h"
#include <cmath>

using namespace juce;

namespace pictures
{
namespace
{
    //==============================================================================
    // A raised bar in the drawer's colour with two sets of grip grooves, kept
    // clear of the middle where the computer keyboard's text strip sits.
    void drawDrawerHandle (Graphics& g)
    {
        const int w = 100, h = 20;

        g.setGradientFill (ColourGradient (Colour (0xffc17a16), 0.0f, 0.0f, Colour (0xff7b4503), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        g.setColour (Colour (0xffe7a74a));
        g.fillRect (0, 0, w, 1);
        g.setColour (Colour (0xff4a2902));
        g.fillRect (0, h - 1, w, 1);
        g.setColour (Colour (0xff623702));
        g.fillRect (0, h - 2, w, 1);

        for (int groupX : { 8, 74 })
        {
            for (int row = 0; row < 3; ++row)
            {
                const int y = 6 + row * 3;
                g.setColour (Colour (0xff5a3302));
                g.fillRect (groupX, y, 18, 1);
                g.setColour (Colour (0xffd69a45));
                g.fillRect (groupX, y + 1, 18, 1);
            }
        }
    }

    //==============================================================================
    // The recess: a dark slot with a bevel (shadow above and left, light below
    // and right) and a scale of ticks beside the wheel, longest at the middle.
    void drawWheelWell (Graphics& g)
    {
        const float w = 81.0f, h = 206.0f;
        const Rectangle<float> outer (0.0f, 0.0f, w, h);

        g.setColour (Colour (0xff3d2402));
        g.fillRoundedRectangle (outer, 7.0f);

        g.setGradientFill (ColourGradient (Colour (0xff1a0f02), 0.0f, 0.0f, Colour (0xffb06a12), w, h, false));
        g.fillRoundedRectangle (outer.reduced (1.0f), 6.0f);

        const auto slot = outer.reduced (3.0f);
        g.setGradientFill (ColourGradient (Colour (0xff050403), 0.0f, 3.0f, Colour (0xff16110c), 0.0f, h - 3.0f, false));
        g.fillRoundedRectangle (slot, 5.0f);

        // Ticks at the right of the wheel (the wheel covers x 2 to 60).
        const float top = 14.0f, bottom = h - 14.0f;

        for (int i = 0; i <= 16; ++i)
        {
            const float y = top + (bottom - top) * (float) i / 16.0f;
            const bool middle = (i == 8), major = (i % 4 == 0);
            const float length = middle ? 13.0f : (major ? 9.0f : 5.0f);
            g.setColour (middle ? Colour (0xffe9a13a) : Colour (0xff8a7a66));
            g.fillRect (Rectangle<float> (64.0f, y - (middle ? 1.0f : 0.5f), length, middle ? 2.0f : 1.0f));
        }
    }

    //==============================================================================
    // One position of the wheel, seen from the front: a rubber cylinder turning
    // about a horizontal axis. Ridges and the light index line move up as the
    // position rises (frame 0 at the bottom, 34 at the top, 17 in the middle).
    void drawWheelFrame (Graphics& g, int frame, int x0)
    {
        const int w = 55, h = 200;
        const float centreY = 100.0f, radius = 104.0f;
        const float turn = (float) (frame - 17) / 17.0f;   // radians, 1 at the top

        g.saveState();
        g.reduceClipRegion (x0, 0, w, h);

        g.setColour (Colours::black);
        g.fillRect (x0, 0, w, h);

        // The body, lit from the front: bright where it faces the viewer.
        for (int y = 2; y < h - 2; ++y)
        {
            const float s = jlimit (-1.0f, 1.0f, ((float) y + 0.5f - centreY) / radius);
            const float facing = std::sqrt (1.0f - s * s);
            const auto shade = Colour (0xff121212).interpolatedWith (Colour (0xff5a5a5e), facing * facing);
            ColourGradient across (shade.darker (0.9f), (float) x0 + 3.0f, 0.0f, shade.darker (0.9f), (float) (x0 + w - 3), 0.0f, false);
            across.addColour (0.5, shade.brighter (0.15f));
            g.setGradientFill (across);
            g.fillRect (x0 + 3, y, w - 6, 1);
        }

        // Grip ridges every 0.12 radians of the wheel's turn.
        for (int k = -40; k <= 40; ++k)
        {
            const float a = (float) k * 0.12f + std::fmod (turn, 0.12f);

            if (std::abs (a) >= 1.45f)
                continue;

            const float y = centreY - radius * std::sin (a);
            const float facing = std::cos (a);
            g.setColour (Colours::black.withAlpha (0.55f * facing));
            g.fillRect (Rectangle<float> ((float) x0 + 5.0f, y, (float) w - 10.0f, jmax (0.6f, 1.6f * facing)));
            g.setColour (Colours::white.withAlpha (0.10f * facing));
            g.fillRect (Rectangle<float> ((float) x0 + 5.0f, y + 1.6f * facing, (float) w - 10.0f, 0.8f * facing));
        }

        // The index line.
        if (std::abs (turn) < 1.45f)
        {
            const float y = centreY - radius * std::sin (turn);
            const float facing = std::cos (turn);
            const float thickness = jmax (1.0f, 5.0f * facing);
            g.setColour (Colour (0xffe9a13a).withAlpha (0.35f + 0.65f * facing));
            g.fillRect (Rectangle<float> ((float) x0 + 4.0f, y - thickness * 0.5f, (float) w - 8.0f, thickness));
        }

        // Shadow of the slot's edges on the wheel, top and bottom.
        g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.8f), 0.0f, 0.0f, Colours::transparentBlack, 0.0f, 26.0f, false));
        g.fillRect (x0 + 1, 0, w - 2, 26);
        g.setGradientFill (ColourGradient (Colours::transparentBlack, 0.0f, (float) h - 26.0f, Colours::black.withAlpha (0.8f), 0.0f, (float) h, false));
        g.fillRect (x0 + 1, h - 26, w - 2, 26);

        // Frames overlap by one column: both edge columns stay black.
        g.setColour (Colours::black);
        g.fillRect (x0, 0, 1, h);
        g.fillRect (x0 + w - 1, 0, 1, h);
        g.restoreState();
    }

    void drawWheelStrip (Graphics& g)
    {
        for (int frame = 0; frame < 35; ++frame)
            drawWheelFrame (g, frame, frame * 54);
    }

    //==============================================================================
    // A small dark readout with a grey frame; the number is drawn over it.
    void drawVelocityBar (Graphics& g)
    {
        const Rectangle<float> box (0.5f, 0.5f, 26.0f, 12.0f);
        g.setGradientFill (ColourGradient (Colour (0xff03080a), 0.0f, 0.0f, Colour (0xff102129), 0.0f, 13.0f, false));
        g.fillRoundedRectangle (box, 2.5f);
        g.setColour (Colour (0xff76bdd2).withAlpha (0.10f));
        g.fillRect (2, 2, 23, 4);
        g.setColour (Colour (0xff4d5051));
        g.drawRoundedRectangle (box, 2.5f, 1.0f);
    }

    //==============================================================================
    // Every MIDI note from 0 to 127 as a tiny keyboard: 75 white keys of 3.573
    // units (one octave is 25 units), black keys over the white keys' joins,
    // and a dark mark at the foot of every C.
    void drawOctaveStrip (Graphics& g)
    {
        const float white = 3.573f, h = 18.0f;

        g.setColour (Colour (0xff1a1a1a));
        g.fillRect (0, 0, 269, 18);

        for (int i = 0; i < 75; ++i)
        {
            const Rectangle<float> key ((float) i * white, 0.0f, white, h);
            g.setGradientFill (ColourGradient (Colour (0xffd8d4c8), 0.0f, 0.0f, Colour (0xfffbf9f2), 0.0f, h, false));
            g.fillRect (key.withTrimmedRight (0.5f));

            if (i % 7 == 0)
            {
                g.setColour (Colour (0xff6a665c));
                g.fillRect (Rectangle<float> (key.getX() + 1.0f, h - 3.0f, white - 2.0f, 2.0f));
            }
        }

        // Black keys sit on the joins after white keys 1, 2, 4, 5 and 6 of an
        // octave; the last octave stops at G (note 127), so no G# there.
        for (int octave = 0; octave <= 10; ++octave)
        {
            for (int join : { 1, 2, 4, 5, 6 })
            {
                if (octave == 10 && join > 4)
                    continue;

                const float x = (float) octave * 7.0f * white + (float) join * white - 1.15f;
                g.setColour (Colour (0xff0b0b0c));
                g.fillRect (Rectangle<float> (x, 0.0f, 2.3f, 11.0f));
                g.setColour (Colour (0xff4a4a50));
                g.fillRect (Rectangle<float> (x + 0.5f, 0.0f, 0.7f, 9.5f));
            }
        }

        g.setColour (Colour (0xff2b2b2b));
        g.drawRect (Rectangle<float> (0.0f, 0.0f, 75.0f * white, h), 0.6f);
    }
}

PictureList keyboardPictures()
{
    return
    {
        { "drawerHandle.png", 100,  20,  [] (Graphics& g) { drawDrawerHandle (g); } },
        { "wheelWell.png",    81,   206, [] (Graphics& g) { drawWheelWell (g); } },
        { "wheelStrip.png",   1891, 200, [] (Graphics& g) { drawWheelStrip (g); } },
        { "velocityBar.png",  27,   13,  [] (Graphics& g) { drawVelocityBar (g); } },
        { "octaveStrip.png",  269,  18,  [] (Graphics& g) { drawOctaveStrip (g); } },
    };
}
}
