// The pictures of the MIDI setup and global settings pages: the panel's close
// box, the value-list field and the two-frame switch. The global knobs use the
// editor page's knob strip.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
namespace
{
    const Colour steel (0xff457089);
    const Colour panelInk (0xff15222a);

    //==============================================================================
    // A dark rounded square with a light cross, on a transparent ground.
    void drawCloseBox (Graphics& g)
    {
        const Rectangle<float> box (1.5f, 1.5f, 27.0f, 27.0f);
        g.setGradientFill (ColourGradient (Colour (0xff2b3d48), 0.0f, 0.0f, panelInk, 0.0f, 30.0f, false));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (steel);
        g.drawRoundedRectangle (box, 5.0f, 2.0f);

        Path cross;
        cross.startNewSubPath (9.0f, 9.0f);
        cross.lineTo (21.0f, 21.0f);
        cross.startNewSubPath (21.0f, 9.0f);
        cross.lineTo (9.0f, 21.0f);
        g.setColour (Colour (0xffe8eef2));
        g.strokePath (cross, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    //==============================================================================
    // A recessed field: the control shows its left part and closes it with the
    // last four columns, so the right end is drawn in columns 196-199 alone.
    void drawListField (Graphics& g)
    {
        const int w = 200, h = 18;
        g.setGradientFill (ColourGradient (Colour (0xff0b0f12), 0.0f, 0.0f, Colour (0xff27323a), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        // Frame: dark above and left, light below, a rounded right end.
        g.setColour (Colour (0xff000000));
        g.fillRect (0, 0, w, 1);
        g.fillRect (0, 0, 1, h);
        g.setColour (steel);
        g.fillRect (1, h - 1, w - 1, 1);
        g.fillRect (w - 1, 1, 1, h - 2);
        g.setColour (steel.withAlpha (0.6f));
        g.fillRect (w - 2, 2, 1, h - 4);

        // A faint sheen along the top.
        g.setColour (Colours::white.withAlpha (0.06f));
        g.fillRect (1, 1, w - 2, 6);
    }

    //==============================================================================
    // One 35 x 22 frame of the switch: a slot with a lever at the left (off) or
    // at the right (on, lit).
    void drawSwitchFrame (Graphics& g, float x, bool on)
    {
        const Rectangle<float> slot (x + 1.0f, 3.0f, 33.0f, 16.0f);
        g.setGradientFill (ColourGradient (Colour (0xff05080a), 0.0f, 3.0f, Colour (0xff24313a), 0.0f, 19.0f, false));
        g.fillRoundedRectangle (slot, 8.0f);
        g.setColour (on ? barOrange : Colour (0xff5a6163));
        g.drawRoundedRectangle (slot, 8.0f, 1.5f);

        const float leverX = on ? x + 17.0f : x + 2.0f;
        const Rectangle<float> lever (leverX, 1.0f, 16.0f, 20.0f);
        const Colour face (on ? Colour (0xfff0a020) : Colour (0xffb9c0c4));
        g.setGradientFill (ColourGradient (face.brighter (0.3f), 0.0f, 1.0f, face.darker (0.35f), 0.0f, 21.0f, false));
        g.fillEllipse (lever);
        g.setColour (Colour (0xff101010));
        g.drawEllipse (lever, 1.0f);
    }

    void drawSwitch (Graphics& g)
    {
        drawSwitchFrame (g, 0.0f, false);
        drawSwitchFrame (g, 36.0f, true);
    }
}

PictureList setupPictures()
{
    return {
        { "globalClose.png",       30,   30, [] (Graphics& g) { drawCloseBox (g); } },
        { "globalList.png",        200,  18, [] (Graphics& g) { drawListField (g); } },
        { "globalSwitch.png",      105,  22, [] (Graphics& g) { drawSwitch (g); } },
    };
}
}
