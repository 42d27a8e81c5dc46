#pragma once

class QelBut;

// Told which QelBut was clicked; the listener compares the pointer with the
// buttons it owns.
class qelbutChangeListener
{
public:
    virtual ~qelbutChangeListener() = default;
    virtual void qelbutStateChanged (QelBut* button) = 0;
};
