/*
 * Shows one keyboard wheel and turns mouse input into wheel values. The value is clamped to 0–127
 * and mapped to one of 35 frames of a strip image, which is painted scaled into the component.
 * Dragging, scrolling and releasing all go through setValue, which repaints and, when asked,
 * reports the new position through the host routing of the shared MidiCntrState.
 */
#include "pages/WheelCnt.h"
#include "pages/KeyboardImages.h"
#include "synth/MidiCntrState.h"
#include "synth/HostRouting.h"

using namespace juce;

namespace
{
    // Example: value 64 gives 64 * 34 / 127 = 2176 / 127, which truncates to frame 17; value 0
    // gives frame 0.
    int frameFor (int value) noexcept
    {
        // Whole-number arithmetic, so that 127 shows the last frame.
        return value * WheelCnt::lastFrame / WheelCnt::maximum;
    }
}

WheelCnt::WheelCnt (MidiCntrState& stateToUse, int initialValue, bool isPitch)
    : pitch (isPitch),
      state (&stateToUse),
      value (jlimit (minimum, maximum, initialValue)),
      wheelStripImage (KeyboardImages::wheelStripImage())
{
    frameIndex = frameFor (value);
    setMouseCursor (MouseCursor::PointingHandCursor);
}

WheelCnt::~WheelCnt() = default;

void WheelCnt::setLayout (int x)
{
    designBounds = { x, designY, designWidth, designHeight };
    setBounds (designBounds);
}

void WheelCnt::setScale (float s)
{
    scale = s;
    setBounds ((int) ((float) designBounds.getX() * s), (int) ((float) designBounds.getY() * s),
               (int) ((float) designBounds.getWidth() * s), (int) ((float) designBounds.getHeight() * s));
}

void WheelCnt::setValue (int newValue, bool sendToSynth)
{
    newValue = jlimit (minimum, maximum, newValue);

    // Returning early means an unchanged value is neither sent again nor repainted.
    if (newValue == value)
        return;

    value = newValue;
    frameIndex = frameFor (value);

    if (sendToSynth)
        sendWheelPosition (value);

    repaint();
}

void WheelCnt::sendWheelPosition (int position)
{
    state->getHostRouting().reportWheel (pitch, position);
}

//==============================================================================
void WheelCnt::mouseDown (const MouseEvent& e)
{
    dragStartY = e.y;
    dragStartValue = value;
}

void WheelCnt::mouseDrag (const MouseEvent& e)
{
    // One step per pixel, upwards raises; not scaled.
    const int newValue = dragStartValue + dragStartY - e.y;

    // setValue clamps, so a drag past 0 or 127 holds the wheel at its end while the mouse keeps
    // moving.
    if (newValue != value)
        setValue (newValue, true);
}

void WheelCnt::mouseUp (const MouseEvent&)
{
    // Only the pitch wheel recentres on release, and the recentring is sent like any other move.
    if (pitch)
        setValue (pitchRest, true);
}

void WheelCnt::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        setValue (value + 1, true);
    else if (wheel.deltaY < 0.0f)
        setValue (value - 1, true);
}

void WheelCnt::paint (Graphics& g)
{
    g.setColour (Colours::black);
    // The source x is frameIndex * 54, so frame 17 is read from x 918; the 55 x 200 frame is
    // shrunk into the scaled 31 x 112 bounds.
    g.drawImage (wheelStripImage,
                 0, 0, (int) (31.0f * scale), (int) (112.0f * scale),
                 frameIndex * frameStep, 0, frameWidth, frameHeight);
}
