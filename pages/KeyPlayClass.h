#pragma once

#include "pages/KeyPlayListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

class MidiCntrState;

// Codes the computer keyboard posts for the editor (MidiCntrState::postCommand).
namespace KeyCommandCode
{
    constexpr int f9 = 623;
    constexpr int f7 = 624;
    constexpr int f8 = 625;
    constexpr int firstDigit = 726;   // 726 + digit, digit mode 100 only
}

// Plays the synthesizer from the computer keyboard while it has the keyboard
// focus (a click on it gives it): Z S X D C V G B H N J M play a chromatic
// octave from baseNote, I and U change the velocity, O and P the octave, the
// space bar silences every note; F7, F8, F9 and (in digit mode 100) the digits
// post key commands. It is a thin text strip that shows what was played or
// changed for 750 ms, and it hands its mouse events to its listeners, which
// use it as a drag handle.
//
// Its base note and velocity are its own, independent of the on-screen
// piano's. Every letter key remembers the note it started, so its release
// stops that note even when the octave changed while it was held.
class KeyPlayClass : public juce::Component,
                     public juce::Timer
{
public:
    // Digit modes: 100 posts key commands, 101 and 102 swallow the digits,
    // any other lets them pass on.
    static constexpr int digitsPostCommands = 100;
    static constexpr int digitsSwallowed = 101;
    static constexpr int digitsSwallowedToo = 102;

    static constexpr int displayMs = 750;
    static constexpr int numNoteKeys = 12;

    // The note keys by their upper-case key code, offset 0 to 11 in order.
    static constexpr std::array<int, numNoteKeys> noteKeys { 'Z', 'S', 'X', 'D', 'C', 'V', 'G', 'B', 'H', 'N', 'J', 'M' };

    KeyPlayClass (MidiCntrState& state, int digitMode);
    ~KeyPlayClass() override;   // notes still held are stopped

    // Appended under the strip's lock unless already present.
    void addListener (KeyPlayListener* listener);

    // The display text becomes text for 750 ms (a new text restarts the time).
    void showText (const juce::String& text);
    const juce::String& getDisplayText() const noexcept   { return displayText; }

    // Plays offset semitones above the base note, unless its key is held.
    void playKey (int offset);

    // "C3" for 36, "C#5" for 61: the name in the octave and note / 12.
    static juce::String noteName (int note);

    // Whether the key with this (upper-case) key code is held down now. The
    // product asks JUCE; tests give a scripted one. Null restores JUCE's.
    using KeyDownQuery = std::function<bool (int keyCode)>;
    void setKeyDownQuery (KeyDownQuery query);

    // The note a letter key holds (offset 0 to 11), or -1.
    int getHeldNote (int offset) const;

    //==============================================================================
    int baseNote = 36;       // the Z key's note: 0, 12 ... 120
    int velocity = 100;
    std::array<juce::uint8, 128> noteTable {};   // 1 while this strip holds the note

    // Set by the owner before the strip is shown.
    juce::Colour backgroundColour { 0xff000000 };
    juce::Colour textColour { 0xffffffff };
    float textHeight = 12.0f;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;
    void timerCallback() override;

private:
    bool runKeyMapAction (int keyCode);
    void allNotesOff();
    juce::Array<KeyPlayListener*> copyListeners() const;

    MidiCntrState* state;
    const int digitMode;
    KeyDownQuery isKeyDown;

    juce::CriticalSection listenerLock;
    juce::Array<KeyPlayListener*> listeners;

    juce::String displayText;

    // Per letter key: the note (and channel) it started, -1 when none.
    std::array<int, numNoteKeys> heldNotes;
    std::array<int, numNoteKeys> heldChannels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyPlayClass)
};
