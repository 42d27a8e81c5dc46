/*
 * Draws the velocity bar and its number and clamps each new velocity before storing it in the
 * shared MidiCntrState. A drag that starts near the bar sets the velocity.
 */
#include "pages/VelIndClass.h"
#include "pages/KeyboardImages.h"
#include "synth/MidiCntrState.h"

using namespace juce;

VelIndClass::VelIndClass (MidiCntrState& stateToUse)
    : state (&stateToUse),
      velocityBarImage (KeyboardImages::velocityBarImage())
{
    setSize (70, 118);
}

VelIndClass::~VelIndClass() = default;

void VelIndClass::setScale (float s)
{
    scale = s;
    // At s = 1.5 the bounds are (30, 57, 105, 180).
    setBounds ((int) ((float) designX * s), (int) ((float) designY * s),
               (int) ((float) designWidth * s), (int) ((float) designHeight * s));
}

void VelIndClass::setVelocity (int velocity)
{
    velocity = jlimit (0, 127, velocity);

    // An unchanged value neither repaints nor writes the state.
    if (velocity == shownVelocity)
        return;

    shownVelocity = velocity;
    state->keyVelocity = velocity;

    const float s = scale;
    repaint (0, (int) (16.0f * s), (int) (60.0f * s), (int) (102.0f * s));
}

void VelIndClass::mouseDown (const MouseEvent& e)
{
    // Only a press left of 40 design units arms the moves that follow.
    dragging = (float) e.x < 40.0f * scale;
}

void VelIndClass::mouseDrag (const MouseEvent& e)
{
    // e.y is in the component's own pixels: y = 27 gives 100, and anything below y = 127 clamps to
    // 0.
    if (dragging)
        setVelocity (127 - e.y);
}

void VelIndClass::paint (Graphics& g)
{
    const float s = scale;
    // The initial -1, meaning nothing has been shown yet, paints as 0.
    const int v = jmax (0, shownVelocity);

    g.setColour (Colours::black);
    g.drawImage (velocityBarImage, (int) (26.0f * s), (int) (16.0f * s), (int) (27.0f * s), (int) (13.0f * s),
                 0, 0, velocityBarImage.getWidth(), velocityBarImage.getHeight());

    const Rectangle<float> bar (0.0f, 16.0f * s, 15.0f * s, 103.0f * s);
    g.setColour (Colour (0x66374c53));
    g.fillRoundedRectangle (bar, 3.0f * s);

    g.setColour (Colour (0xff101010));
    // Darkens from the top down, leaving the velocity part lighter at the bottom: v = 127 leaves
    // no dark part, and v = 0 darkens all 103 units.
    g.fillRoundedRectangle (bar.withHeight ((float) (127 - v) * 103.0f * s / 127.0f), 3.0f * s);

    g.setColour (Colour (0xff4d5051));
    g.drawRoundedRectangle (bar, 3.0f * s, 1.6f * s);

    g.setColour (Colour (0xff76bdd2));
    g.setFont (Font ("Arial", 11.0f * s, Font::plain));
    g.drawText (String (v), Rectangle<float> (26.0f * s, 16.0f * s, 25.0f * s, 13.0f * s),
                Justification::centred, false);

    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 10.0f * s, Font::plain));
    g.drawText ("Note Velocity", Rectangle<float> (0.0f, 0.0f, 80.0f * s, 13.0f * s),
                Justification::centredLeft, false);
}
