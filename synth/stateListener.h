#pragma once

// Told that a key command was posted; called on the posting thread while the
// state's lock is held, so an implementation only schedules work.
class stateListener
{
public:
    virtual ~stateListener() = default;
    virtual void commandPosted() = 0;
    virtual void auxiliaryChanged() = 0;
};
