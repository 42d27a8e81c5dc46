#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The octave strip of the keyboard drawer: a miniature keyboard of all 128
// notes, lit over the 65 notes the on-screen piano covers and darkened
// elsewhere. A press or drag on it moves the piano's window to the octave
// under the mouse (lowest notes 0, 12 ... 72).
class OctaveKeyClass : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    static constexpr int numPianoKeys = 65;
    static constexpr int highestLowestNote = 72;
    static constexpr float whiteKeyWidth = 3.573f;   // design units; one octave is 25

    explicit OctaveKeyClass (MidiCntrState& state);
    ~OctaveKeyClass() override;

    // The strip's scale (the drawer gives 0.7 x GuiScale); bounds are set by the drawer.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // The lowest note: semitones snapped down to a multiple of 12 within 0..72.
    // It does not change the keys' octave in the link state.
    void setOctave (int semitones);
    int getLowestNote() const noexcept { return lowestNote; }

    // Design position of note n on the strip, and the note at a design position.
    static float positionOfNote (int note);
    static int noteAtPosition (float position);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void pickAt (int x);

    MidiCntrState* state;
    float scale = 1.0f;
    int lowestNote = 0;
    juce::Image octaveStripImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveKeyClass)
};
