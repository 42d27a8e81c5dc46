#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// One key of the on-screen piano. The overlay in front of the keys turns the
// mouse into noteOn and noteOff; the key sends its note to the synthesizer and
// lights up a moment later (20 ms after the note starts, 30 ms after it stops),
// so a quick glide does not repaint every key it touches at once.
//
// A key remembers the note (and channel) it started, so its release stops that
// note even when the octave or the channel changed while it sounded.
class PianoKey : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::Timer
{
public:
    // Key kinds.
    static constexpr int whiteKey = 0, blackKey = 1;

    static constexpr int lightOnDelayMs = 20, lightOffDelayMs = 30;

    PianoKey (MidiCntrState& state, int kind, int index);
    ~PianoKey() override;   // a key that still sounds sends its note-off

    void setScale (float s)                   { scale = s; }
    float getScale() const noexcept           { return scale; }

    // y: the press's height in the overlay, in pixels. Plays the key's note
    // unless it sounds already; with a velocity below 6 in the link state the
    // velocity comes from the height of the press (in design units).
    void noteOn (int y);

    // Stops the note the key started, if it sounds.
    void noteOff();

    // The velocity of a press at y pixels at scale s, or -1 when such a press
    // plays nothing (more than 152 design units down).
    static int velocityForPress (int kind, int y, float s);

    bool isSounding() const noexcept          { return on; }
    bool isDrawnDown() const noexcept         { return drawn; }
    int getVelocity() const noexcept          { return velocity; }
    int getSoundingNote() const noexcept      { return on ? soundingNote : -1; }

    const int kind;
    const int index;     // 0 to 64
    float hitStart = 0;  // the overlay's hit zone of the key starts here (pixels)

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    MidiCntrState* state;
    float scale = 1.0f;
    int velocity = 0;          // of the sounding note; 0 when silent
    int soundingNote = -1, soundingChannel = 1;
    bool on = false;           // the note sounds
    bool drawn = false;        // what the last paint showed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoKey)
};
