// The pictures of the librarian window: the list's scroll-bar thumb, the face
// of the category buttons, the librarian's push button with its right end, the
// window-button glyphs, and the grabbing hand shown over what drags the window.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
namespace
{
    // 36 x 43. The lists draw it with its left edge one pixel left of their
    // scroll-bar track (24 wide), so the grip fills x 1 to 25; the rest stays
    // transparent.
    void drawScrollThumb (Graphics& g)
    {
        const Rectangle<float> body (1.5f, 1.5f, 23.0f, 40.0f);

        g.setGradientFill (ColourGradient (Colour (0xff8c8f99), body.getX(), 0.0f,
                                           Colour (0xff4d505a), body.getRight(), 0.0f, false));
        g.fillRoundedRectangle (body, 4.0f);

        g.setColour (Colours::white.withAlpha (0.35f));
        g.drawLine (3.0f, 3.0f, 3.0f, 40.0f, 1.0f);

        g.setColour (Colour (0xff1c1d22));
        g.drawRoundedRectangle (body, 4.0f, 1.0f);

        // Three grip ridges across the middle.
        for (int i = 0; i < 3; ++i)
        {
            const float y = 17.0f + 4.0f * (float) i;
            g.setColour (Colour (0xff2a2c33));
            g.fillRect (7.0f, y, 12.0f, 1.0f);
            g.setColour (Colours::white.withAlpha (0.3f));
            g.fillRect (7.0f, y + 1.0f, 12.0f, 1.0f);
        }
    }

    // 100 x 18. The upper 9 rows are the face that the category buttons
    // stretch to their height: 2-pixel edges left (x 0, 1) and right (x 98,
    // 99), and columns 2 to 97 alike, so any strip of them can be stretched.
    // The lower 9 rows hold the same face pressed.
    void drawCategoryButton (Graphics& g)
    {
        const auto face = [&g] (int top, Colour light, Colour dark)
        {
            for (int row = 0; row < 9; ++row)
            {
                const float t = (float) row / 8.0f;
                g.setColour (light.interpolatedWith (dark, t));
                g.fillRect (0, top + row, 100, 1);
            }

            // Top highlight and bottom shade.
            g.setColour (Colours::white.withAlpha (0.45f));
            g.fillRect (2, top, 96, 1);
            g.setColour (Colours::black.withAlpha (0.25f));
            g.fillRect (2, top + 8, 96, 1);

            // The edges: an outer dark column and an inner light one, both sides.
            g.setColour (Colour (0xff2d2d30));
            g.fillRect (0, top, 1, 9);
            g.fillRect (99, top, 1, 9);
            g.setColour (Colours::white.withAlpha (0.3f));
            g.fillRect (1, top, 1, 9);
            g.setColour (Colours::black.withAlpha (0.3f));
            g.fillRect (98, top, 1, 9);
        };

        face (0, Colour (0xffe4e2dc), Colour (0xffa9a69e));
        face (9, Colour (0xffa19e97), Colour (0xffc9c6bf));
    }

    // 200 x 48: the librarian's button face at twice the size it is drawn, a
    // dark rounded bar whose left end is closed. Its last 10 columns stay
    // empty: the end picture (10 x 48) closes the bar there.
    const Colour buttonTop (0xff5b5d66);
    const Colour buttonBottom (0xff26272c);
    const Colour buttonFrame (0xff0c0c0e);
    constexpr float buttonCorner = 9.0f;

    void drawButtonBar (Graphics& g, Rectangle<float> bar)
    {
        g.setGradientFill (ColourGradient (buttonTop, 0.0f, 0.0f, buttonBottom, 0.0f, 48.0f, false));
        g.fillRoundedRectangle (bar, buttonCorner);

        // A soft sheen on the upper half.
        g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.22f), 0.0f, 2.0f,
                                           Colours::white.withAlpha (0.0f), 0.0f, 24.0f, false));
        g.fillRoundedRectangle (bar.withHeight (22.0f).reduced (2.0f, 1.0f).translated (0.0f, 1.0f), buttonCorner - 2.0f);

        g.setColour (buttonFrame);
        g.drawRoundedRectangle (bar, buttonCorner, 2.0f);
    }

    void drawLibButton (Graphics& g)
    {
        g.reduceClipRegion (0, 0, 190, 48);
        drawButtonBar (g, { 1.0f, 1.0f, 240.0f, 46.0f });   // runs on past the clip
    }

    // 10 x 48: the right end of the button face.
    void drawLibButtonCap (Graphics& g)
    {
        drawButtonBar (g, { -40.0f, 1.0f, 49.0f, 46.0f });
    }

    // 54 x 30: three 17 x 15 glyphs in the upper row (minimise at x 0, full
    // screen at x 18, close at x 36) and the same glyphs lit in the lower row.
    void drawWindowButtons (Graphics& g)
    {
        for (int row = 0; row < 2; ++row)
        {
            const bool lit = row == 1;
            const float top = 15.0f * (float) row;
            const Colour ring (lit ? 0xffe0e0e0 : 0xffa8a4a4);
            const Colour mark (lit ? 0xffffffff : 0xffd6d2d2);

            for (int glyph = 0; glyph < 3; ++glyph)
            {
                const float left = 18.0f * (float) glyph;
                const Rectangle<float> disc (left + 1.5f, top + 0.5f, 14.0f, 14.0f);

                g.setColour (glyph == 2 ? Colour (lit ? 0xffc23a32 : 0xff8e2a25) : Colour (0xff3a3a40));
                g.fillEllipse (disc);
                g.setColour (ring);
                g.drawEllipse (disc, 1.0f);

                const auto centre = disc.getCentre();
                g.setColour (mark);

                if (glyph == 0)
                {
                    g.fillRect (centre.x - 3.5f, centre.y + 1.0f, 7.0f, 1.5f);
                }
                else if (glyph == 1)
                {
                    g.drawRect (Rectangle<float> (centre.x - 3.5f, centre.y - 3.5f, 7.0f, 7.0f), 1.2f);
                }
                else
                {
                    Path cross;
                    cross.startNewSubPath (centre.x - 3.0f, centre.y - 3.0f);
                    cross.lineTo (centre.x + 3.0f, centre.y + 3.0f);
                    cross.startNewSubPath (centre.x + 3.0f, centre.y - 3.0f);
                    cross.lineTo (centre.x - 3.0f, centre.y + 3.0f);
                    g.strokePath (cross, PathStrokeType (1.6f, PathStrokeType::curved, PathStrokeType::rounded));
                }
            }
        }
    }

    // 16 x 16: a grabbing hand, white with a black outline; its hot spot is (8, 8).
    void drawDragHand (Graphics& g)
    {
        std::vector<Rectangle<float>> parts {
            { 3.0f, 3.0f, 3.0f, 7.0f },    // fingers
            { 6.0f, 2.0f, 3.0f, 8.0f },
            { 9.0f, 2.5f, 3.0f, 8.0f },
            { 12.0f, 4.0f, 2.5f, 7.0f },
            { 3.5f, 7.0f, 11.0f, 7.0f },   // palm
            { 1.0f, 7.5f, 4.0f, 3.0f },    // thumb
        };

        g.setColour (Colours::black);
        for (const auto& part : parts)
            g.fillRoundedRectangle (part.expanded (1.0f), 2.0f);

        g.setColour (Colours::white);
        for (const auto& part : parts)
            g.fillRoundedRectangle (part, 1.5f);

        // The gaps between the fingers.
        g.setColour (Colour (0xff505050));
        for (const float x : { 6.0f, 9.0f, 12.0f })
            g.fillRect (x - 0.25f, 5.0f, 0.5f, 4.0f);
    }
}

PictureList libraryPictures()
{
    return {
        { "libScrollThumb.png",    36, 43, drawScrollThumb },
        { "libCategoryButton.png", 100, 18, drawCategoryButton },
        { "libButton.png",         200, 48, drawLibButton },
        { "libButtonCap.png",      10, 48, drawLibButtonCap },
        { "libWindowButtons.png",  54, 30, drawWindowButtons },
        { "libDragHand.png",       16, 16, drawDragHand },
    };
}
}
