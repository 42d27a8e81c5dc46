/*
 * Turns computer-keyboard presses into notes and settings. keyPressed folds letters to upper case
 * and hands them to runKeyMapAction, playKey starts a note and records it against its letter key,
 * and keyStateChanged stops that note once the letter is found released. noteTable and heldNotes
 * together keep a note from starting twice. Mouse events are only relayed to listeners, while
 * showText and its timer drive the strip's short-lived text.
 */
#include "pages/KeyPlayClass.h"
#include "synth/MidiCntrState.h"

using namespace juce;

KeyPlayClass::KeyPlayClass (MidiCntrState& stateToUse, int mode)
    : state (&stateToUse), digitMode (mode)
{
    heldNotes.fill (-1);
    setKeyDownQuery (nullptr);
    setWantsKeyboardFocus (true);
    setSize (10, 10);
}

KeyPlayClass::~KeyPlayClass()
{
    // Stops the timer first, then stops every held note on the channel it started on, not the
    // current one.
    stopTimer();

    for (int i = 0; i < numNoteKeys; ++i)
        if (heldNotes[(size_t) i] >= 0)
            state->sendNoteOff (heldChannels[(size_t) i], heldNotes[(size_t) i]);
}

void KeyPlayClass::setKeyDownQuery (KeyDownQuery query)
{
    // Null falls back to asking JUCE whether the key is down now, so keyStateChanged always has a
    // query to call.
    if (query != nullptr)
        isKeyDown = std::move (query);
    else
        isKeyDown = [] (int keyCode) { return KeyPress::isKeyCurrentlyDown (keyCode); };
}

int KeyPlayClass::getHeldNote (int offset) const
{
    return isPositiveAndBelow (offset, numNoteKeys) ? heldNotes[(size_t) offset] : -1;
}

//==============================================================================
void KeyPlayClass::addListener (KeyPlayListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

Array<KeyPlayListener*> KeyPlayClass::copyListeners() const
{
    // Returns a copy made under the lock, so the mouse handlers call listeners without holding it.
    const ScopedLock sl (listenerLock);
    return listeners;
}

void KeyPlayClass::mouseDown (const MouseEvent& e)
{
    const auto listenersNow = copyListeners();

    // Listeners are told newest first, and the position is moved into the parent's coordinates by
    // adding the strip's own position.
    for (int i = listenersNow.size(); --i >= 0;)
        listenersNow.getUnchecked (i)->keyPlayMouseDown (e.x + getX(), e.y + getY());
}

void KeyPlayClass::mouseDrag (const MouseEvent& e)
{
    const auto listenersNow = copyListeners();

    for (int i = listenersNow.size(); --i >= 0;)
        listenersNow.getUnchecked (i)->keyPlayMouseDrag (e.x + getX(), e.y + getY());
}

void KeyPlayClass::mouseUp (const MouseEvent& e)
{
    const auto listenersNow = copyListeners();

    for (int i = listenersNow.size(); --i >= 0;)
        listenersNow.getUnchecked (i)->keyPlayMouseUp (e.x + getX(), e.y + getY());
}

//==============================================================================
void KeyPlayClass::showText (const String& text)
{
    displayText = text;
    repaint();
    startTimer (displayMs);
}

void KeyPlayClass::timerCallback()
{
    stopTimer();
    displayText.clear();
    repaint();
}

void KeyPlayClass::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    g.setFont (Font ("Arial", textHeight, Font::plain));
    g.drawText (displayText, 0, 0, 400, getHeight(), Justification::centredLeft, true);
}

void KeyPlayClass::modifierKeysChanged (const ModifierKeys&) {}
void KeyPlayClass::resized() {}

//==============================================================================
String KeyPlayClass::noteName (int note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Negative notes read as 0; for 61, 61 % 12 = 1 gives C# and 61 / 12 = 5 gives the octave, so
    // the result is C#5.
    note = jmax (0, note);
    return String (names[note % 12]) + String (note / 12);
}

void KeyPlayClass::playKey (int offset)
{
    if (! isPositiveAndBelow (offset, numNoteKeys))
        return;

    // A held key repeats: its note already sounds.
    if (heldNotes[(size_t) offset] >= 0)
        return;

    // With baseNote 36, offset 4 (the C key) gives note 40; at baseNote 120, offsets above 7 pass
    // 127 and play nothing.
    const int note = baseNote + offset;

    if (! isPositiveAndBelow (note, 128) || noteTable[(size_t) note] == 1)
        return;

    const int channel = state->midiChannel.load();
    // Records the note and its channel per key, so the key's release sends the matching note-off
    // later.
    noteTable[(size_t) note] = 1;
    heldNotes[(size_t) offset] = note;
    heldChannels[(size_t) offset] = channel;
    state->sendNoteOn (channel, note, velocity);

    showText ("Play Chn: " + String (channel) + " Key: " + noteName (note) + " Vel: " + String (velocity));
}

void KeyPlayClass::allNotesOff()
{
    const int channel = state->midiChannel.load();

    // Clears the strip's whole note table and sends a note-off for each of the 128 notes on the
    // current channel.
    for (int note = 0; note < 128; ++note)
    {
        noteTable[(size_t) note] = 0;
        state->sendNoteOff (channel, note);
    }

    // A key held since before a change of channel: its own channel too.
    for (int i = 0; i < numNoteKeys; ++i)
    {
        if (heldNotes[(size_t) i] >= 0 && heldChannels[(size_t) i] != channel)
            state->sendNoteOff (heldChannels[(size_t) i], heldNotes[(size_t) i]);

        heldNotes[(size_t) i] = -1;
    }

    showText ("All Notes OFF");
}

bool KeyPlayClass::runKeyMapAction (int keyCode)
{
    for (int i = 0; i < numNoteKeys; ++i)
    {
        // Note keys are checked first, so a letter in noteKeys never reaches the switch.
        if (noteKeys[(size_t) i] == keyCode)
        {
            playKey (i);
            return true;
        }
    }

    switch (keyCode)
    {
        case ' ':
            allNotesOff();
            return true;

        case 'I':
            // Steps of 5 from 100 reach 125 at most, since 125 is not below 122.
            if (velocity < 122)
                velocity += 5;

            showText ("Note Velocity: " + String (velocity));
            return true;

        case 'U':
            // Never down to 0: a note-on with velocity 0 is a note-off.
            if (velocity > 5)
                velocity = jmax (5, velocity - 5);

            showText ("Note Velocity: " + String (velocity));
            return true;

        case 'O':
            // baseNote stays a multiple of 12 from 0 to 120; the octave shown is baseNote / 12 -
            // 2, so 36 shows 1.
            if (baseNote > 0)
                baseNote -= 12;

            showText ("Octave " + String (baseNote / 12 - 2));
            return true;

        case 'P':
            if (baseNote < 115)
                baseNote += 12;

            showText ("Octave " + String (baseNote / 12 - 2));
            return true;

        default:
            return false;
    }
}

bool KeyPlayClass::keyPressed (const KeyPress& key)
{
    int code = key.getKeyCode();

    if (code == KeyPress::leftKey || code == KeyPress::upKey
        || code == KeyPress::rightKey || code == KeyPress::downKey)
        return true;

    if (code == KeyPress::F7Key)  { state->postCommand (KeyCommandCode::f7); return true; }
    if (code == KeyPress::F8Key)  { state->postCommand (KeyCommandCode::f8); return true; }
    if (code == KeyPress::F9Key)  { state->postCommand (KeyCommandCode::f9); return true; }

    // Codes outside 0 to 255 are left unhandled for other components.
    if (code > 255 || code < 0)
        return false;

    // Lower-case letters become upper case so they match noteKeys and the switch cases.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';

    if (runKeyMapAction (code))
        return true;

    if (code >= '0' && code <= '9')
    {
        if (digitMode == digitsPostCommands)
        {
            state->postCommand (KeyCommandCode::firstDigit + (code - '0'));
            return true;
        }

        // Digit modes 101 and 102 consume digits silently; any other mode lets them pass on.
        return digitMode == digitsSwallowed || digitMode == digitsSwallowedToo;
    }

    return false;
}

bool KeyPlayClass::keyStateChanged (bool)
{
    // One release per call: JUCE calls this for every key event, so every
    // released key is caught. A key stops the note it started.
    for (int i = 0; i < numNoteKeys; ++i)
    {
        const int note = heldNotes[(size_t) i];

        // Skips keys that hold no note and keys still down; the first held key found released is
        // handled, and the call returns.
        if (note < 0 || isKeyDown (noteKeys[(size_t) i]))
            continue;

        if (isPositiveAndBelow (note, 128))
            noteTable[(size_t) note] = 0;

        heldNotes[(size_t) i] = -1;
        state->sendNoteOff (heldChannels[(size_t) i], note);
        return true;
    }

    return false;
}
