/*
 * A press flips onState, tells listeners and repaints; paint picks the light's frame by that state
 * and writes the caption to its right.
 */
#include "editor/SwitchLED.h"
#include "editor/EditorImages.h"

using namespace juce;

SwitchLED::SwitchLED (const String& captionText, float height)
    : caption (captionText), fontHeight (height), ledSwitchImage (EditorImages::ledSwitchImage())
{
    setBounds (10, 10, 100, 30);
}

SwitchLED::~SwitchLED() = default;

void SwitchLED::mouseDown (const MouseEvent&)
{
    onState = ! onState;
    sendChangeMessage();
    repaint();
}

void SwitchLED::paint (Graphics& g)
{
    g.setOpacity (1.0f);
    // Off frame at x 0, on frame at x 15, each 14 by 9, drawn 5 pixels down.
    g.drawImage (ledSwitchImage, 0, 5, 14, 9, onState ? 15 : 0, 0, 14, 9);

    g.setColour (textColour);
    g.setFont (Font ("Arial", fontHeight, Font::plain));
    g.drawText (caption, 20, 0, 140, 18, Justification::centredLeft, true);
}
