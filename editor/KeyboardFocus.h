#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the plug-in's windows take the keyboard inside a host: JUCE's keyboard
// focus, and the window system's focus when that lies elsewhere. The keys are
// taken only as the direct answer to the user: a press in one of the
// plug-in's windows, or the end of one of its dialogs. Nothing watches them
// afterwards: wherever the user, the host or the window manager puts them
// next, they stay.
namespace KeyboardFocus
{
    // Gives component the keyboard now. Does nothing while it is not showing.
    void give (juce::Component& component);

    // The answer to a press of the mouse in one of the plug-in's windows:
    // gives component the keyboard. On X11 the window manager and the host's
    // toolkit set the focus in answer to the same press, with the press's
    // time (openbox focuses the host's window that holds the editor and asks
    // it to take the focus, and GTK sets it on a window of its own); the X
    // server takes such a request after the plug-in's own whenever they come
    // within the same millisecond. The plug-in's request carries the time a
    // millisecond after the press: the server refuses the press's own answers
    // after it, and refuses it after a choice the user made later (a press in
    // another window), whichever reaches the server first.
    void giveForPress (juce::Component& component);

    // Once, as a dialog of the plug-in's own ends: gives component the
    // keyboard back when the window system's focus is in the dialog's window
    // (dialogWindow, while it is still on the screen: then the window manager
    // sees the focus go to the editor before the dialog's window goes, and
    // has no window of its own choice to give it to), nowhere (it went with
    // the dialog's window, or to a window manager's own window off the
    // screen), or in the window that holds component (the host's window that
    // holds the editor, where a window manager puts it). It stays in any
    // other window: one the user chose, or another window of the plug-in.
    void giveBackAfterDialog (juce::Component& component, const juce::Component* dialogWindow = nullptr);
}
