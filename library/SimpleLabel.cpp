/*
 * Keeps a text and a text colour, repaints on each change, and paints by filling the whole
 * background and then drawing the text in Arial into a strip 20 pixels high at the top.
 */
#include "library/SimpleLabel.h"

using namespace juce;

SimpleLabel::SimpleLabel (float height, Colour backgroundColour, int style, Justification justificationToUse)
    : background (backgroundColour), fontHeight (height), fontStyle (style), justification (justificationToUse)
{
    setSize (100, 20);
}

SimpleLabel::~SimpleLabel() = default;

void SimpleLabel::setText (const String& newText)
{
    text = newText;
    repaint();
}

void SimpleLabel::setNumber (int n)
{
    // Zero or a negative count gives an empty text, so paint fills only the background.
    setText (n < 1 ? String() : String (n));
}

void SimpleLabel::setTextColour (Colour colour)
{
    textColour = colour;
    repaint();
}

void SimpleLabel::paint (Graphics& g)
{
    g.fillAll (background);

    if (text.isEmpty())
        return;

    g.setColour (textColour);
    g.setFont (Font ("Arial", fontHeight, fontStyle == 1 ? Font::bold : Font::plain));
    g.drawText (text, Rectangle<int> (0, 0, getWidth(), 20), justification, true);
}

void SimpleLabel::resized() {}
