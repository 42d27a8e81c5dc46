/*
 * Draws and drives one category button. Mouse events set the hovered and pressed flags and
 * repaint, and paint stretches the shared face image, then lays translucent black over it
 * according to those flags. A release counts only when the press began on this button.
 */
#include "library/KvBut.h"
#include "library/LibraryImages.h"

using namespace juce;

KvBut::KvBut (const String& captionText, int buttonIndex)
    : caption (captionText), index (buttonIndex)
{
    face = LibraryImages::categoryButtonImage();
    setSize (100, 18);
}

KvBut::~KvBut() = default;

void KvBut::mouseEnter (const MouseEvent&)
{
    hovered = true;
    repaint();
}

void KvBut::mouseExit (const MouseEvent&)
{
    hovered = false;
    repaint();
}

void KvBut::mouseDown (const MouseEvent&)
{
    pressed = true;
    repaint();
}

void KvBut::mouseUp (const MouseEvent& e)
{
    // A release without an earlier press on this button does nothing.
    if (! pressed)
        return;

    pressed = false;
    repaint();

    // The bounds include the right and bottom edges, so a release exactly at x == width still
    // sends.
    if (e.x >= 0 && e.x <= getWidth() && e.y >= 0 && e.y <= getHeight())
        sendChangeMessage();
}

void KvBut::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    constexpr int faceRows = 9;

    if (face.isValid())
    {
        // The middle strip stretched across (a narrow button takes the
        // face's left part as it is), then the two edges.
        if (w >= 100)
            g.drawImage (face, 0, 0, w, h, 2, 0, 10, faceRows);
        else
            g.drawImage (face, 0, 0, w, h, 0, 0, w, faceRows);

        // The 2-pixel edges come from face columns 0-1 and 98-99, so the face must be at least 100
        // wide.
        g.drawImage (face, 0, 0, 2, h, 0, 0, 2, faceRows);
        g.drawImage (face, w - 2, 0, 2, h, 98, 0, 2, faceRows);
    }

    if (hovered)
        g.fillAll (Colour (0x11000000));

    if (pressed)
        g.fillAll (Colour (0x22000000));

    g.setColour (pressed ? pressedTextColour : textColour);
    g.setFont (Font ("Arial", fontHeight, Font::plain));
    g.drawText (caption, getLocalBounds(), Justification::centred, true);
}

void KvBut::resized() {}
