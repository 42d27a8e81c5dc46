/*
 * Stores a label's text, font and background and paints them. setup resets the colour to white and
 * the style to plain, setBackground picks the fill and frame, and a press strictly inside the
 * border broadcasts a change message.
 */
#include "editor/QelLabel.h"

using namespace juce;

QelLabel::QelLabel() = default;

QelLabel::~QelLabel() = default;

void QelLabel::setup (const String& newText, const String& typeface, float height, int justification)
{
    text = newText;
    typefaceName = typeface;
    fontHeight = height;
    justificationFlags = justification;
    textColour = Colour (0xffffffff);
    fontStyleFlags = Font::plain;
    repaint();
}

void QelLabel::setBackground (int mode, uint32 fill)
{
    frameMode = mode;
    fillColour = Colour (fill);
    borderColour = Colour (0xff9f9f9f);

    // Only the filled modes mark the label opaque, since they paint every pixel; mode 0 leaves the
    // flag as it was.
    if (mode > 0)
        setOpaque (true);

    repaint();
}

void QelLabel::setText (const String& newText)
{
    text = newText;
    repaint();
}

void QelLabel::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (frameMode > 0)
    {
        g.setColour (fillColour);
        g.fillRect (0, 0, w, h);

        if (frameMode > 1)
        {
            g.setColour (borderColour);
            g.drawRect (0, 0, w, h, 1);
        }
    }

    g.setFont (Font (typefaceName, fontHeight, fontStyleFlags));
    g.setColour (textColour);
    // The final false means text that is too wide is clipped rather than shortened with an
    // ellipsis.
    g.drawText (text, 0, 0, w, h, Justification (justificationFlags), false);
}

void QelLabel::mouseDown (const MouseEvent& e)
{
    // A press on the leftmost column or the top row does not count.
    if (e.x > 0 && e.x < getWidth() && e.y > 0 && e.y < getHeight())
        sendChangeMessage();
}
