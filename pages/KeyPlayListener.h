#pragma once

// Hears the mouse on a computer-keyboard strip (KeyPlayClass), which its owner
// uses as a drag handle. Positions are in the coordinates of the strip's
// parent: the event's position plus the strip's own.
class KeyPlayListener
{
public:
    virtual ~KeyPlayListener() = default;

    // Never called by the strip; implementers do nothing.
    virtual void keyPlayEvent() = 0;

    virtual void keyPlayMouseDown (int x, int y) = 0;
    virtual void keyPlayMouseUp (int x, int y) = 0;
    virtual void keyPlayMouseDrag (int x, int y) = 0;
};
