#pragma once

class MidiCntrState;

// Told that MidiCntrState queued a message; called on the posting thread while
// the state's lock is held, so an implementation only schedules work.
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;
    virtual void midiStateChanged (MidiCntrState* sender) = 0;
};
