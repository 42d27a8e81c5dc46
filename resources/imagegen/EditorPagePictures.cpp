// The pictures of the editor page: the knob filmstrip, the LED switch strip,
// the value list's field, arrow and overlay, the envelope graph's panel and the
// page's two lettering pictures.

#include "Pictures.h"
#include <cmath>

using namespace juce;

namespace pictures
{
namespace
{
    //==============================================================================
    // Knob filmstrip: 55 frames of 56 x 56 side by side at a pitch of 58. The
    // page draws a frame shrunk to 50 x 50 with its left edge 15 pixels left of
    // the control's centre, so the knob's centre sits at (16.8, 19.6) of the
    // frame: centred over the control, with room below for two lines of text.
    constexpr int knobFrames = 55, knobPitch = 58, knobSize = 56;
    constexpr float knobCentreX = 16.8f, knobCentreY = 19.6f;

    // The pointer turns from about seven o'clock (frame 0) to about five
    // o'clock (frame 54): 300 degrees, clockwise from 12 o'clock.
    float knobAngle (int frame)
    {
        const float start = degreesToRadians (-150.0f), sweep = degreesToRadians (300.0f);
        return start + sweep * (float) frame / (float) (knobFrames - 1);
    }

    Point<float> onCircle (float cx, float cy, float radius, float angle)
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    void drawKnobFrame (Graphics& g, float left, int frame)
    {
        const float cx = left + knobCentreX, cy = knobCentreY;
        const float angle = knobAngle (frame);
        const float start = knobAngle (0), end = knobAngle (knobFrames - 1);

        // The scale: a dark track with the part up to the value lit.
        const float trackRadius = 14.6f;
        Path track;
        track.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f, start, end, true);
        g.setColour (Colour (0xff17191c));
        g.strokePath (track, PathStrokeType (3.2f, PathStrokeType::curved, PathStrokeType::butt));

        if (frame > 0)
        {
            Path lit;
            lit.addCentredArc (cx, cy, trackRadius, trackRadius, 0.0f, start, angle, true);
            g.setColour (Colour (0xffe89a12));
            g.strokePath (lit, PathStrokeType (2.2f, PathStrokeType::curved, PathStrokeType::butt));
        }

        // The two ends of the scale.
        g.setColour (Colour (0xff9aa0a8));
        for (const float a : { start, end })
            g.drawLine (Line<float> (onCircle (cx, cy, 12.6f, a), onCircle (cx, cy, 16.4f, a)), 1.0f);

        // Body: a shadow, a dark rim and a lighter cap lit from the upper left.
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillEllipse (cx - 11.2f, cy - 10.2f, 22.4f, 22.4f);

        g.setGradientFill (ColourGradient (Colour (0xff4d5259), cx - 7.0f, cy - 9.0f,
                                           Colour (0xff0e0f11), cx + 7.0f, cy + 10.0f, false));
        g.fillEllipse (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f);

        g.setGradientFill (ColourGradient (Colour (0xff3a3e44), cx - 4.0f, cy - 6.0f,
                                           Colour (0xff1c1e22), cx + 4.0f, cy + 6.0f, false));
        g.fillEllipse (cx - 8.4f, cy - 8.4f, 16.8f, 16.8f);

        g.setColour (Colours::white.withAlpha (0.16f));
        g.drawEllipse (cx - 8.4f, cy - 8.4f, 16.8f, 16.8f, 0.8f);

        // The pointer.
        g.setColour (Colours::white);
        Path pointer;
        pointer.startNewSubPath (onCircle (cx, cy, 3.0f, angle));
        pointer.lineTo (onCircle (cx, cy, 10.2f, angle));
        g.strokePath (pointer, PathStrokeType (2.4f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    void drawKnobStrip (Graphics& g)
    {
        for (int frame = 0; frame < knobFrames; ++frame)
        {
            Graphics::ScopedSaveState saved (g);
            const float left = (float) (frame * knobPitch);
            g.reduceClipRegion ((int) left, 0, knobSize, knobSize);
            drawKnobFrame (g, left, frame);
        }
    }

    //==============================================================================
    // LED switch strip, 74 x 20: the light off in the 37 x 20 frame at x 0 and
    // on in the frame at x 36. Column 36, which both frames share, stays clear.
    void drawLed (Graphics& g, float cx, bool on)
    {
        const float cy = 10.0f;

        // Bezel
        g.setGradientFill (ColourGradient (Colour (0xff0b0c0d), cx, cy - 7.0f, Colour (0xff5b6068), cx, cy + 7.0f, false));
        g.fillEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f);

        const Rectangle<float> lens (cx - 5.2f, cy - 5.2f, 10.4f, 10.4f);

        if (on)
        {
            g.setGradientFill (ColourGradient (Colour (0xffffd0b8), cx - 1.2f, cy - 1.8f,
                                               Colour (0xffd41c10), cx + 5.0f, cy + 5.0f, true));
            g.fillEllipse (lens);
            g.setColour (Colour (0xffff5a3c).withAlpha (0.55f));
            g.drawEllipse (lens.expanded (0.6f), 1.2f);
        }
        else
        {
            g.setGradientFill (ColourGradient (Colour (0xff8d9299), cx - 1.5f, cy - 2.0f,
                                               Colour (0xff3c4046), cx + 5.0f, cy + 5.0f, true));
            g.fillEllipse (lens);
        }

        // A small reflection.
        g.setColour (Colours::white.withAlpha (on ? 0.75f : 0.35f));
        g.fillEllipse (cx - 3.0f, cy - 3.8f, 3.2f, 2.2f);
    }

    void drawSwitchStrip (Graphics& g)
    {
        drawLed (g, 18.0f, false);
        drawLed (g, 36.0f + 18.5f, true);
    }

    //==============================================================================
    // Value list: a dark recessed field (only its left part shows; the arrow
    // closes it on the right), the arrow end and a faint gloss laid over both.
    const Colour fieldTop (0xff0d0f11), fieldBottom (0xff1d2024);

    void drawListField (Graphics& g)
    {
        const int w = 200, h = 18;
        g.setGradientFill (ColourGradient (fieldTop, 0.0f, 0.0f, fieldBottom, 0.0f, (float) h, false));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 3.0f);

        g.setColour (Colour (0xff050607));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 3.0f, 1.0f);
        g.setColour (Colour (0xff5a6068));
        g.fillRect (2, h - 1, w - 4, 1);
    }

    void drawListArrow (Graphics& g)
    {
        const int w = 14, h = 18;
        g.setGradientFill (ColourGradient (Colour (0xff24282d), 0.0f, 0.0f, Colour (0xff121417), 0.0f, (float) h, false));
        g.fillRoundedRectangle (-4.0f, 0.0f, (float) w + 4.0f, (float) h, 3.0f);

        g.setColour (Colour (0xff050607));
        g.drawRoundedRectangle (-4.5f, 0.5f, (float) w + 4.0f, (float) h - 1.0f, 3.0f, 1.0f);
        g.setColour (Colour (0xff5a6068));
        g.fillRect (0, h - 1, w - 2, 1);
        g.setColour (Colour (0xff3a3f46));
        g.fillRect (0, 3, 1, h - 6);

        Path arrow;
        arrow.addTriangle (3.5f, 7.0f, 10.5f, 7.0f, 7.0f, 11.5f);
        g.setColour (Colour (0xffe0a020));
        g.fillPath (arrow);
    }

    // Stretched across the list's whole width, so it does not change from left to right.
    void drawListLabel (Graphics& g)
    {
        const int w = 113;
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.13f), 0.0f, 1.0f,
                                           Colours::white.withAlpha (0.02f), 0.0f, 8.5f, false));
        g.fillRect (0, 1, w, 8);
        g.setColour (Colours::white.withAlpha (0.10f));
        g.fillRect (0, 1, w, 1);
    }

    //==============================================================================
    // The envelope graph's panel, 218 x 73: dark glass with a dotted grid whose
    // outer lines are the graph's base line (y 65), peak line (y 11) and origin (x 12).
    void drawEnvelopeBackground (Graphics& g)
    {
        const int w = 218, h = 73;
        g.setGradientFill (ColourGradient (Colour (0xff161b20), 0.0f, 0.0f, Colour (0xff07090b), 0.0f, (float) h, false));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);

        const auto dot = [&g] (int x, int y) { g.fillRect (x, y, 1, 1); };

        // Dotted grid: every 18 pixels across, every 13.5 down from the peak line.
        g.setColour (Colour (0xff3d4752));
        for (int i = 0; i <= 4; ++i)
        {
            const int y = 11 + (int) std::lround (13.5 * i);
            for (int x = 12; x < w - 6; x += 3)
                dot (x, y);
        }

        for (int x = 12; x < w - 6; x += 18)
            for (int y = 11; y <= 65; y += 3)
                dot (x, y);

        // Base line and origin a little brighter.
        g.setColour (Colour (0xff5a6774));
        for (int x = 12; x < w - 6; x += 2)
            dot (x, 65);
        for (int y = 11; y <= 65; y += 2)
            dot (12, y);

        g.setColour (Colour (0xff000000));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 4.0f, 1.0f);
    }

    //==============================================================================
    // The synthesizer's model name in plain letters: gold with a dark outline,
    // to stand on the page's orange.
    void drawSynthLogo (Graphics& g)
    {
        const int w = 200, h = 65;
        Font font = sansFont (50.0f, Font::bold);
        font.setExtraKerningFactor (0.06f);

        while (font.getStringWidthFloat ("MOPHO") > (float) w - 14.0f)
            font.setHeight (font.getHeight() - 0.5f);

        GlyphArrangement glyphs;
        glyphs.addFittedText (font, "MOPHO", 0.0f, 0.0f, (float) w, (float) h - 4.0f, Justification::centred, 1);
        Path letters;
        glyphs.createPath (letters);

        g.setColour (Colours::black.withAlpha (0.35f));
        g.fillPath (letters, AffineTransform::translation (2.0f, 3.0f));

        g.setColour (Colour (0xff1a1204));
        g.strokePath (letters, PathStrokeType (3.0f, PathStrokeType::curved, PathStrokeType::rounded));

        const auto box = letters.getBounds();
        g.setGradientFill (ColourGradient (Colour (0xfffff0b0), 0.0f, box.getY(),
                                           Colour (0xffd49a10), 0.0f, box.getBottom(), false));
        g.fillPath (letters);
    }

    // Our own mark, white on clear: a ring with a wave running through it and the name beside it.
    void drawMakerLogo (Graphics& g)
    {
        const Rectangle<float> ring (4.0f, 6.0f, 40.0f, 40.0f);
        g.setColour (Colours::white);
        g.drawEllipse (ring.reduced (1.6f), 2.4f);

        Path wave;
        const float x0 = ring.getX() + 6.0f, x1 = ring.getRight() - 6.0f;
        const float cy = ring.getCentreY(), amp = 8.0f;

        for (int i = 0; i <= 48; ++i)
        {
            const float t = (float) i / 48.0f;
            const float phase = t * 2.0f;
            const float saw = 2.0f * (phase - std::floor (phase)) - 1.0f;
            const float sine = std::sin (phase * MathConstants<float>::twoPi);
            const Point<float> p (x0 + (x1 - x0) * t, cy - amp * ((1.0f - t) * saw + t * sine));

            if (i == 0)
                wave.startNewSubPath (p);
            else
                wave.lineTo (p);
        }

        g.strokePath (wave, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));

        Font name = sansFont (20.0f, Font::bold);
        name.setExtraKerningFactor (0.08f);

        while (name.getStringWidthFloat ("BRENNMAROK") > 124.0f)
            name.setHeight (name.getHeight() - 0.5f);

        g.setFont (name);
        g.drawText ("BRENNMAROK", 52, 12, 127, 24, Justification::centredLeft, false);
        g.fillRect (53, 36, 122, 2);
    }
}

PictureList editorPagePictures()
{
    return {
        { "knobStrip.png",          3188, 56, drawKnobStrip },
        { "switchStrip.png",        74,   20, drawSwitchStrip },
        { "listField.png",          200,  18, drawListField },
        { "listArrow.png",          14,   18, drawListArrow },
        { "listLabel.png",          113,  17, drawListLabel },
        { "envelopeBackground.png", 218,  73, drawEnvelopeBackground },
        { "synthLogo.png",          200,  65, drawSynthLogo },
        { "synthMakerLogo.png",     179,  52, drawMakerLogo },
    };
}
}
