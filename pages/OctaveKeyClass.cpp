/*
 * Draws the 128-note miniature keyboard and turns a press or drag on it into the piano's lowest
 * note, stored as an octave in the link state.
 */
#include "pages/OctaveKeyClass.h"
#include "pages/KeyboardImages.h"
#include "synth/MidiCntrState.h"

using namespace juce;

OctaveKeyClass::OctaveKeyClass (MidiCntrState& stateToUse)
    : state (&stateToUse),
      octaveStripImage (KeyboardImages::octaveStripImage())
{
    setOpaque (true);
    setMouseCursor (MouseCursor::LeftRightResizeCursor);
    setSize (269, 18);
}

OctaveKeyClass::~OctaveKeyClass() = default;

void OctaveKeyClass::setScale (float s)
{
    scale = s;
    repaint();
}

void OctaveKeyClass::setOctave (int semitones)
{
    // Snaps down to a whole octave: 40 gives 36, 80 is clamped to 72, and negatives give 0.
    lowestNote = jlimit (0, highestLowestNote, semitones < 0 ? 0 : semitones - semitones % 12);
    repaint();
}

float OctaveKeyClass::positionOfNote (int note)
{
    static constexpr int offsets[12] = { 0, 4, 6, 9, 10, 11, 14, 16, 20, 22, 23, 26 };
    note = jmax (0, note);
    // Each octave spans 25 units, so note 14 lies at 25 + 6 = 31.
    return (float) ((note / 12) * 25 + offsets[note % 12]);
}

int OctaveKeyClass::noteAtPosition (float position)
{
    static constexpr int steps[7] = { 0, 1, 2, 2, 3, 4, 5 };

    const float w = position / whiteKeyWidth;
    const int o = (int) (w / 7.0f);
    // w counts white keys, o the octave and r the white key within it, and steps adds the black
    // keys below; position 30 gives w 8.4, o 1, r 1, so 9 + 5 = 14.
    const int r = (int) (w - 7.0f * (float) o);
    const int k = isPositiveAndBelow (r, 7) ? steps[r] : 0;

    return (int) (w + (float) k) + 5 * o;
}

void OctaveKeyClass::pickAt (int x)
{
    if (x < 0 || x > getWidth())
        return;

    setOctave (noteAtPosition ((float) x / scale - 25.0f * scale));
    state->keyOctave = lowestNote / 12;
}

void OctaveKeyClass::mouseDown (const MouseEvent& e)
{
    pickAt (e.x);
}

void OctaveKeyClass::mouseDrag (const MouseEvent& e)
{
    pickAt (e.x);
}

void OctaveKeyClass::paint (Graphics& g)
{
    const float sc = scale;
    const int h = (int) (18.0f * sc);

    // Opaque: no column may stay unpainted where rounding leaves the picture short.
    g.fillAll (Colours::black);
    g.drawImage (octaveStripImage, 0, 0, (int) (269.0f * sc), h,
                 0, 0, octaveStripImage.getWidth(), octaveStripImage.getHeight());

    g.setColour (Colour (0x66000000));

    // Darkens the strip right of the window's top and left of its bottom; for lowest note 36, the
    // lit span runs from 75 to 211 design units.
    const int aboveWindow = jmax (0, (int) (positionOfNote (lowestNote + numPianoKeys) * sc));
    g.fillRect (aboveWindow, 0, roundToInt (270.0f * sc), h);
    g.fillRect (0, 0, (int) (positionOfNote (lowestNote) * sc), h);
}
