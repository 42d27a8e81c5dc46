#pragma once

class LibBut;

// Told about the presses of a LibBut and the mouse entering and leaving it,
// with the button and its id (LibButtonId).
class LibButListener
{
public:
    virtual ~LibButListener() = default;
    virtual void libButClicked (LibBut* button, int id) = 0;
    virtual void libButEntered (LibBut* button, int id) = 0;
    virtual void libButExited (LibBut* button, int id) = 0;
};
