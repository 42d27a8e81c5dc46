// The pictures of the editor shell: check box, image button, program display,
// LED switch, about panel, top-bar strip and the on-screen keys.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
namespace
{
    //==============================================================================
    void drawCheckBox (Graphics& g, bool ticked)
    {
        // The box is inset by half a pixel so its 1-pixel outline falls on whole pixels: it spans
        // x 0.5 to 14.5 and y 0.5 to 10.5, so the stroke reaches x 15 and y 11, the exact size of
        // the 15 x 11 picture.
        const Rectangle<float> box (0.5f, 0.5f, 14.0f, 10.0f);
        g.setGradientFill (ColourGradient (Colour (0xff05080a), 0.0f, 0.0f, Colour (0xff1d262a), 0.0f, 11.0f, false));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (Colour (0xff8f9a9e));
        g.drawRoundedRectangle (box, 2.0f, 1.0f);

        // Only the ticked picture adds the mark, so both pictures share an identical box and the
        // two can be swapped without any shift.
        if (ticked)
        {
            Path tick;
            // The tick dips from (3.5, 5.5) to (6.5, 8) and then rises to (11.5, 2.5). With its
            // 2-pixel stroke it stays between y 1.5 and 9, inside the box.
            tick.startNewSubPath (3.5f, 5.5f);
            tick.lineTo (6.5f, 8.0f);
            tick.lineTo (11.5f, 2.5f);
            g.setColour (barOrange);
            g.strokePath (tick, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
        }
    }

    // A light face with a dark frame; column 119 is a right edge, so that a
    // button of any width up to 120 can close its face with it, and the face
    // goes on to a second right edge in the last column.
    void drawWideButton (Graphics& g, bool down)
    {
        const int w = 200, h = 22;
        // When pressed, the gradient runs darker at the top and lighter at the bottom, the reverse
        // of the raised face, so the face reads as sunk.
        const Colour top (down ? 0xff9c9c9c : 0xffefefef);
        const Colour bottom (down ? 0xffcacaca : 0xffb9b9b9);

        g.setGradientFill (ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        // When pressed, the alpha of zero hides the highlight row while the call stays the same.
        g.setColour (Colours::white.withAlpha (down ? 0.0f : 0.55f));
        g.fillRect (1, 1, w - 2, 1);

        const Colour frame (0xff3a3a3a);
        // The frame is drawn after the gradient fill so its opaque lines cover the face at the
        // edges and at column 119.
        g.setColour (frame);
        g.fillRect (0, 0, w, 1);
        g.fillRect (0, h - 1, w, 1);
        g.fillRect (0, 0, 1, h);
        g.fillRect (119, 0, 1, h);
        g.fillRect (w - 1, 0, 1, h);

        // The pressed shade lies along the inner top (rows 1 and 2) and the inner left (columns 1
        // and 2). It is translucent, so the face shows through it.
        if (down)
        {
            g.setColour (Colours::black.withAlpha (0.18f));
            g.fillRect (1, 1, w - 2, 2);
            g.fillRect (1, 1, 2, h - 2);
        }
    }

    //==============================================================================
    void drawLcdBackground (Graphics& g)
    {
        const int w = 164, h = 43;
        g.setGradientFill (ColourGradient (Colour (0xffc9d89e), 0.0f, 0.0f, Colour (0xffa6b873), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        // Faint rows of liquid-crystal cells.
        g.setColour (Colour (0xff5c6b33).withAlpha (0.06f));
        // Only odd rows are tinted (1, 3, … 41, 21 rows in all). Each gets a 6% wash and the even
        // rows keep the plain gradient.
        for (int y = 1; y < h; y += 2)
            g.fillRect (0, y, w, 1);

        // Recessed edges: shadow above and left, light below and right.
        g.setColour (Colours::black.withAlpha (0.22f));
        // The shadow is 2 pixels deep above and left, and the light is 1 pixel below and right.
        g.fillRect (0, 0, w, 2);
        g.fillRect (0, 0, 2, h);
        g.setColour (Colours::white.withAlpha (0.25f));
        g.fillRect (0, h - 1, w, 1);
        g.fillRect (w - 1, 0, 1, h);

        g.setColour (Colour (0xff46522a));
        // The outline is drawn last in an opaque colour, so it sits on top of every tint along the
        // outermost ring.
        g.drawRect (0, 0, w, h, 1);
    }

    // Drawn at half opacity over displays and graphs: a bezel and a sheen.
    void drawLcdGlass (Graphics& g)
    {
        const float w = 210.0f, h = 66.0f;
        const Rectangle<float> outer (0.0f, 0.0f, w, h);

        // Two nested rounded rectangles make the bezel. With non-zero winding turned off, even-odd
        // filling turns the inner one into a hole. Only the 4-pixel ring is filled, and the glass
        // area inside stays transparent.
        Path bezel;
        bezel.addRoundedRectangle (outer, 6.0f);
        bezel.addRoundedRectangle (outer.reduced (4.0f), 4.0f);
        bezel.setUsingNonZeroWinding (false);
        g.setGradientFill (ColourGradient (Colour (0xff5a5d62), 0.0f, 0.0f, Colour (0xff101113), 0.0f, h, false));
        g.fillPath (bezel);

        g.setColour (Colours::white.withAlpha (0.5f));
        // The outer light line is inset by 0.5 to sit on the pixel grid. The dark line at 4.5
        // traces the edge of the bezel's hole.
        g.drawRoundedRectangle (outer.reduced (0.5f), 6.0f, 1.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (outer.reduced (4.5f), 4.0f, 1.0f);

        // A diagonal highlight across the upper part of the glass.
        Path sheen;
        // The sheen runs from (5, 5) to (151.2, 5), which is 72% of 210. It curves through the
        // control point (94.5, 25.08) back to (5, 34.32), then closes. Its gradient fades from 55%
        // white at y 5 to nothing at y 33, so the lower tip is almost invisible.
        sheen.startNewSubPath (5.0f, 5.0f);
        sheen.lineTo (w * 0.72f, 5.0f);
        sheen.quadraticTo (w * 0.45f, h * 0.38f, 5.0f, h * 0.52f);
        sheen.closeSubPath();
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.55f), 0.0f, 5.0f,
                                           Colours::white.withAlpha (0.0f), 0.0f, h * 0.5f, false));
        g.fillPath (sheen);
    }

    // Two 13-pixel lights: off at x 0, on at x 15.
    void drawLedSwitch (Graphics& g)
    {
        // x is the left edge of a 13-pixel cell. For the lit light at x 15, the body runs from
        // 15.5 to 27.5 and its outline ends at 28, the picture's width. The body's y 1 to 8, plus
        // the stroke or glow, stays within the 9 rows.
        const auto light = [&g] (float x, bool on)
        {
            const Rectangle<float> body (x + 0.5f, 1.0f, 12.0f, 7.0f);

            if (on)
            {
                // A translucent halo, 0.5 pixel larger than the body, goes down first. Then a
                // radial gradient centred at (x + 6.5, 3) reaches its dark colour 5 pixels away,
                // at y 8.
                g.setColour (Colour (0x66ff4020));
                g.fillRoundedRectangle (body.expanded (0.5f), 3.5f);
                g.setGradientFill (ColourGradient (Colour (0xffffb080), x + 6.5f, 3.0f,
                                                   Colour (0xffe01808), x + 6.5f, 8.0f, true));
            }
            else
            {
                g.setGradientFill (ColourGradient (Colour (0xff5a2018), x + 6.5f, 3.0f,
                                                   Colour (0xff240806), x + 6.5f, 8.0f, true));
            }

            // The body is filled with whichever gradient was chosen above. The outline and the
            // small highlight are shared by both states, and the highlight is stronger when the
            // light is on.
            g.fillRoundedRectangle (body, 3.0f);
            g.setColour (Colour (0xff0a0a0a));
            g.drawRoundedRectangle (body, 3.0f, 1.0f);
            g.setColour (Colours::white.withAlpha (on ? 0.8f : 0.25f));
            g.fillRoundedRectangle (x + 3.0f, 2.2f, 5.0f, 1.6f, 0.8f);
        };

        light (0.0f, false);
        light (15.0f, true);
    }

    //==============================================================================
    // A small desktop synthesizer module: a wedge-shaped case with a display,
    // two rows of knobs and a few buttons, drawn into (0, 0, 160, 93).
    void drawSynthModule (Graphics& g)
    {
        // Shadow on the table.
        g.setColour (Colours::black.withAlpha (0.25f));
        // The shadow ellipse spans x 6 to 154 and y 80 to 91, just under the case and inside the
        // 160 x 93 area.
        g.fillEllipse (6.0f, 80.0f, 148.0f, 11.0f);

        // Top of the case, seen from above the front.
        Path top;
        // The top is a trapezoid, narrow at the back (x 16 to 144) and wide at the front (x 5 to
        // 155, y 28). This gives a view from above, and its front edge meets the front panel at y
        // 28.
        top.startNewSubPath (16.0f, 8.0f);
        top.lineTo (144.0f, 8.0f);
        top.lineTo (155.0f, 28.0f);
        top.lineTo (5.0f, 28.0f);
        top.closeSubPath();
        g.setGradientFill (ColourGradient (Colour (0xff575b62), 0.0f, 8.0f, Colour (0xff3b3e43), 0.0f, 28.0f, false));
        g.fillPath (top);

        // Front panel.
        const Rectangle<float> front (5.0f, 28.0f, 150.0f, 55.0f);
        g.setGradientFill (ColourGradient (Colour (0xff2e3136), 0.0f, 28.0f, Colour (0xff1c1e21), 0.0f, 83.0f, false));
        g.fillRect (front);
        g.setColour (Colour (0xff0b0c0d));
        // The outlines are drawn after both fills so the shared edge at y 28 stays dark.
        g.strokePath (top, PathStrokeType (1.0f));
        g.drawRect (front, 1.0f);

        // Wooden cheeks.
        g.setColour (Colour (0xff7a4a22));
        // The two cheeks cover the panel's full height, y 28 to 83, at both sides.
        g.fillRect (5.0f, 28.0f, 4.0f, 55.0f);
        g.fillRect (151.0f, 28.0f, 4.0f, 55.0f);

        // Orange stripe and display.
        g.setColour (barOrange);
        g.fillRect (9.0f, 31.0f, 142.0f, 2.0f);
        g.setColour (Colour (0xffb9ca88));
        g.fillRect (14.0f, 39.0f, 32.0f, 12.0f);
        g.setColour (Colour (0xff46522a));
        g.drawRect (14.0f, 39.0f, 32.0f, 12.0f, 1.0f);
        // Two dark bars inside the display stand for lines of text.
        g.fillRect (17.0f, 42.0f, 14.0f, 2.0f);
        g.fillRect (17.0f, 46.0f, 22.0f, 2.0f);

        // Two rows of knobs.
        for (int row = 0; row < 2; ++row)
        {
            // Knob centres run at x 60, 76, … 140 and y 46 and 66. With a radius of 6, the last
            // knob ends at x 146, short of the right cheek at 151.
            for (int i = 0; i < 6; ++i)
            {
                const float cx = 60.0f + 16.0f * (float) i, cy = 46.0f + 20.0f * (float) row;
                g.setColour (Colour (0xff0d0e0f));
                g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
                g.setGradientFill (ColourGradient (Colour (0xff6a6e75), cx - 2.0f, cy - 3.0f,
                                                   Colour (0xff26282b), cx + 3.0f, cy + 4.0f, true));
                g.fillEllipse (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f);
                // (i * 3 + row * 2) % 7 gives a step from 0 to 6, so angles run from -2.3 to 2.2
                // radians. For example, i = 2 in row 1 gives (6 + 2) % 7 = 1, so -1.55. With sin
                // for x and -cos for y, zero points straight up and larger angles turn clockwise.
                const float angle = -2.3f + 0.75f * (float) ((i * 3 + row * 2) % 7);
                g.setColour (Colours::white.withAlpha (0.9f));
                g.drawLine (cx, cy, cx + 4.0f * std::sin (angle), cy - 4.0f * std::cos (angle), 1.2f);
            }
        }

        // Buttons under the display.
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (i == 1 ? barOrange : Colour (0xff8a8d92));
            // The three buttons sit at x 14, 25 and 36, and only the middle one is orange.
            g.fillRoundedRectangle (14.0f + 11.0f * (float) i, 60.0f, 8.0f, 5.0f, 1.0f);
        }

        g.setColour (Colours::white.withAlpha (0.5f));
        g.setFont (sansFont (6.0f, Font::bold));
        g.drawText ("VANTOREL", 12, 70, 44, 9, Justification::centredLeft, false);
    }

    void drawAboutSynth (Graphics& g)
    {
        // This picture is the module alone, at the native size it is drawn in: 160 x 93.
        drawSynthModule (g);
    }

    // The emblem: a ring with a wave running through it.
    void drawEmblem (Graphics& g, Rectangle<float> area, Colour ring, Colour wave)
    {
        // The size is taken from the width alone, so the area is expected to be square, as both
        // callers pass it.
        const float size = area.getWidth();
        g.setColour (ring);
        g.drawEllipse (area.reduced (size * 0.04f), size * 0.055f);

        Path p;
        // The wave spans the middle 70% of the width, clear of the ring.
        const float x0 = area.getX() + size * 0.15f, x1 = area.getRight() - size * 0.15f;
        const float cy = area.getCentreY(), amp = area.getHeight() * 0.22f;

        // The loop plots 65 points (i from 0 to 64), which is enough for the saw's corners to stay
        // sharp.
        for (int i = 0; i <= 64; ++i)
        {
            const float t = (float) i / 64.0f;
            const float x = x0 + (x1 - x0) * t;
            // A saw-like wave that softens towards the right, as a filter would.
            const float phase = t * 2.0f;
            // phase runs from 0 to 2, so there are two cycles. At t = 0.5, phase = 1 and saw = -1
            // while sine = 0, so y = cy + 0.5 · amp. Because y grows downward, a negative value
            // draws below the centre.
            const float saw = 2.0f * (phase - std::floor (phase)) - 1.0f;
            const float sine = std::sin (phase * MathConstants<float>::twoPi);
            const float y = cy - amp * ((1.0f - t) * saw + t * sine);

            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }

        g.setColour (wave);
        // The stroke never gets thinner than 1.5 pixels. It is 1.84 for the 46-pixel emblem and
        // 4.72 for the 118-pixel one.
        g.strokePath (p, PathStrokeType (jmax (1.5f, size * 0.04f), PathStrokeType::curved, PathStrokeType::rounded));
    }

    void drawAboutLogo (Graphics& g)
    {
        drawEmblem (g, { 6.0f, 22.0f, 118.0f, 118.0f }, barOrange, Colours::white);

        // The largest size at which the name fits beside the emblem.
        Font title = sansFont (56.0f, Font::bold);
        title.setExtraKerningFactor (0.03f);

        // The height shrinks in half-point steps from 56 until the name is no wider than 244. That
        // is the width of the orange rule under it, at x 138.
        while (title.getStringWidthFloat ("VANTOREL") > 244.0f)
            title.setHeight (title.getHeight() - 0.5f);

        g.setFont (title);
        g.setColour (Colours::white);
        g.drawText ("VANTOREL", 136, 34, 253, 60, Justification::centredLeft, false);

        g.setColour (barOrange);
        g.fillRect (138, 96, 244, 3);

        Font maker = sansFont (19.0f, Font::bold);
        // Wide tracking (0.12) spaces out the maker's line under the rule at y 96 to 98.
        maker.setExtraKerningFactor (0.12f);
        g.setFont (maker);
        g.setColour (Colour (0xfff0d9a8));
        g.drawText ("by BRENNMAROK", 138, 106, 250, 28, Justification::centredLeft, false);
    }

    void drawAboutBackground (Graphics& g)
    {
        const int w = 460, h = 260;

        g.setGradientFill (ColourGradient (Colour (0xfff4f2ec), 0.0f, 0.0f, Colour (0xffd8d3c6), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);

        // Product name and a rule under it.
        Font title = sansFont (46.0f, Font::bold);
        title.setExtraKerningFactor (0.05f);
        g.setFont (title);
        g.setColour (navy);
        g.drawText ("VANTOREL", 34, 22, 260, 54, Justification::centredLeft, false);

        g.setColour (barOrange);
        g.fillRect (36, 80, 212, 4);

        // The synthesizer on the right.
        {
            // The saved state undoes the transform when the block ends, so the band and text below
            // are drawn unscaled.
            Graphics::ScopedSaveState saved (g);
            // The module is scaled first, then moved: (0, 0) maps to (276, 62) and (160, 93) to
            // about (444, 159.7). It stays inside 460 in width and above the band at 196.
            g.addTransform (AffineTransform::scale (1.05f).translated (276.0f, 62.0f));
            drawSynthModule (g);
        }

        // The maker's band along the bottom.
        g.setGradientFill (ColourGradient (navy, 0.0f, 196.0f, navyDark, 0.0f, (float) h, false));
        // The band fills rows 196 to 259. The 3-pixel orange line marks its top edge.
        g.fillRect (0, 196, w, h - 196);
        g.setColour (deepOrange);
        g.fillRect (0, 196, w, 3);

        // The emblem spans x 392 to 438 and y 206 to 252, inside the band at the right.
        drawEmblem (g, { 392.0f, 206.0f, 46.0f, 46.0f }, barOrange, Colours::white);

        Font maker = sansFont (17.0f, Font::bold);
        maker.setExtraKerningFactor (0.1f);
        g.setFont (maker);
        g.setColour (Colours::white);
        g.drawText ("BRENNMAROK", 36, 208, 220, 22, Justification::centredLeft, false);

        g.setFont (sansFont (12.0f));
        g.setColour (Colour (0xffb9bcd8));
        g.drawText ("Editor, librarian and remote control", 36, 230, 300, 18, Justification::centredLeft, false);

        g.setColour (Colour (0xff8a8578));
        g.drawRect (0, 0, w, h, 1);
    }

    //==============================================================================
    void drawAppBarStrip (Graphics& g)
    {
        const int w = 1440, h = 78;
        g.setGradientFill (ColourGradient (Colour (0xffe4a320), 0.0f, 0.0f, Colour (0xffc27a00), 0.0f, (float) h, false));
        g.fillRect (0, 0, w, h);
        g.setColour (Colours::white.withAlpha (0.3f));
        g.fillRect (0, 0, w, 1);
        g.setColour (Colour (0xff5a3a00));
        // A 2-pixel dark edge fills rows 76 and 77.
        g.fillRect (0, h - 2, w, 2);
    }

    void drawWhiteKey (Graphics& g, bool down)
    {
        const int w = 25, h = 152;
        // The top face ends at row 143 when the key is up and at row 148 when it is down. The
        // front then fills the remaining 9 or 4 rows.
        const int front = down ? 4 : 9;   // the key's front edge shows less when pressed

        g.setGradientFill (ColourGradient (Colour (down ? 0xffd9d5c8 : 0xfff2efe6), 0.0f, 0.0f,
                                           Colour (down ? 0xffeeeadf : 0xfffffdf7), 0.0f, (float) (h - front), false));
        g.fillRect (0, 0, w, h - front);

        g.setGradientFill (ColourGradient (Colour (0xffd6d1c2), 0.0f, (float) (h - front),
                                           Colour (0xffb3ad9c), 0.0f, (float) h, false));
        g.fillRect (0, h - front, w, front);

        if (down)
        {
            // The pressed shade darkens the top 14 rows, fading from 28% black to nothing.
            g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.28f), 0.0f, 0.0f,
                                               Colours::black.withAlpha (0.0f), 0.0f, 14.0f, false));
            g.fillRect (0, 0, w, 14);
        }

        g.setColour (Colours::white.withAlpha (0.7f));
        g.fillRect (1, 0, 1, h - front);
        g.setColour (Colour (0xff8c8878));
        g.fillRect (w - 1, 0, 1, h);
        g.setColour (Colour (0xffbdb8a8));
        // The left edge, column 0, is drawn last, so it lies over the start of the face and the
        // front.
        g.fillRect (0, 0, 1, h);
    }

    void drawBlackKey (Graphics& g, bool down)
    {
        const int w = 16, h = 100;
        const int front = down ? 5 : 11;

        g.setColour (Colour (0xff050506));
        // The black base shows through where the face leaves it: columns 0 and 15 and the last row
        // form the key's outline.
        g.fillRect (0, 0, w, h);

        g.setGradientFill (ColourGradient (Colour (down ? 0xff242428 : 0xff1c1c1f), 0.0f, 0.0f,
                                           Colour (down ? 0xff18181a : 0xff111113), 0.0f, (float) (h - front), false));
        g.fillRect (2, 0, w - 4, h - front);

        // Bevels: light on the left, dark on the right.
        g.setColour (Colour (0xff3c3c42));
        g.fillRect (1, 0, 1, h - front);
        g.setColour (Colour (0xff000000));
        g.fillRect (w - 2, 0, 1, h - front);

        // The front of the key.
        g.setGradientFill (ColourGradient (Colour (0xff56565e), 0.0f, (float) (h - front),
                                           Colour (0xff2a2a2f), 0.0f, (float) h - 1.0f, false));
        // The front spans columns 1 to 14, from row h - front to row 98. With the key up, that is
        // rows 89 to 98.
        g.fillRect (1, h - front, w - 2, front - 1);

        g.setColour (Colours::white.withAlpha (down ? 0.08f : 0.16f));
        // The glint covers columns 4 and 5 from row 2. With h - front - 8 rows, it always stops 6
        // rows above the front: it ends at row 82 when up and at row 88 when down.
        g.fillRect (4, 2, 2, h - front - 8);
    }

}

PictureList shellPictures()
{
    // Each size must match the coordinates its drawing code assumes. Lambdas fix the bool argument
    // for the paired up and down pictures.
    return {
        { "checkBoxOff.png",     15,   11,  [] (Graphics& g) { drawCheckBox (g, false); } },
        { "checkBoxOn.png",      15,   11,  [] (Graphics& g) { drawCheckBox (g, true); } },
        { "wideButtonOff.png",   200,  22,  [] (Graphics& g) { drawWideButton (g, false); } },
        { "wideButtonOn.png",    200,  22,  [] (Graphics& g) { drawWideButton (g, true); } },
        { "lcdBackground.png",   164,  43,  drawLcdBackground },
        { "lcdGlass.png",        210,  66,  drawLcdGlass },
        { "ledSwitch.png",       28,   9,   drawLedSwitch },
        { "aboutBackground.png", 460,  260, drawAboutBackground },
        { "aboutLogo.png",       389,  162, drawAboutLogo },
        { "aboutSynth.png",      160,  93,  drawAboutSynth },
        { "appBarStrip.png",     1440, 78,  drawAppBarStrip },
        { "whiteKey.png",        25,   152, [] (Graphics& g) { drawWhiteKey (g, false); } },
        { "whiteKeyDown.png",    25,   152, [] (Graphics& g) { drawWhiteKey (g, true); } },
        { "blackKey.png",        16,   100, [] (Graphics& g) { drawBlackKey (g, false); } },
        { "blackKeyDown.png",    16,   100, [] (Graphics& g) { drawBlackKey (g, true); } },
    };
}
}
