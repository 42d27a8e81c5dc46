/*
 * Each key sends its note through the link state and repaints after a short timer, so the drawn
 * state follows the sounding state. soundingNote and soundingChannel match every note-off to its
 * note-on.
 */
#include "pages/PianoKey.h"
#include "synth/MidiCntrState.h"

using namespace juce;

PianoKey::PianoKey (MidiCntrState& stateToUse, int keyKind, int keyIndex)
    : kind (keyKind), index (keyIndex), state (&stateToUse)
{
    setOpaque (true);
}

PianoKey::~PianoKey()
{
    stopTimer();

    if (on)
        state->sendNoteOff (soundingChannel, soundingNote);
}

int PianoKey::velocityForPress (int keyKind, int y, float s)
{
    // Measured in design units, so the whole key plays at every editor size.
    const double depth = (double) y / (double) (s > 0.0f ? s : 1.0f);

    if (depth > 152.0)
        return -1;

    double d;

    // A white key plays from 52 units down, so a press at 100 gives 48 x 1.27, which truncates to
    // 60; a black key at 101 or deeper gives 127.
    if (keyKind == blackKey)
        d = depth >= 101.0 ? 127.0 : depth;
    else
        d = jmax (0.0, depth - 52.0);

    return jlimit (5, 127, (int) (d * 1.27));
}

void PianoKey::noteOn (int y)
{
    if (on)
        return;

    // A velocity of 6 or more in the link state takes precedence over the press height.
    int v = state->keyVelocity.load();

    if (v < 6)
    {
        v = velocityForPress (kind, y, scale);

        if (v < 0)
            return;
    }

    const int note = index + 12 * state->keyOctave.load();

    if (note > 127)
        return;

    velocity = v;
    soundingNote = note;
    soundingChannel = state->midiChannel.load();
    state->sendNoteOn (soundingChannel, note, v);
    on = true;
    startTimer (lightOnDelayMs);
}

void PianoKey::noteOff()
{
    if (! on)
        return;

    velocity = 0;
    state->sendNoteOff (soundingChannel, soundingNote);
    on = false;
    startTimer (lightOffDelayMs);
}

void PianoKey::timerCallback()
{
    stopTimer();

    // Repaints only when the sounding state differs from what was drawn, so a note started and
    // stopped within the delay never repaints.
    if (drawn != on)
        repaint();
}

void PianoKey::paint (Graphics& g)
{
    const auto& images = *state->images;
    const bool white = (kind == whiteKey);
    const auto& image = white ? (on ? images.whiteKeyDownImage : images.whiteKeyImage)
                              : (on ? images.blackKeyDownImage : images.blackKeyImage);
    const int w = (int) ((white ? 25.0f : 16.0f) * scale);
    const int h = (int) ((white ? 152.0f : 100.0f) * scale);

    g.setColour (Colours::black);
    g.drawImage (image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight());
    drawn = on;
}
