#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the plug-in's windows take the keyboard inside a host: JUCE's keyboard
// focus, and the window system's focus when that lies elsewhere. The keys are
// taken only as the direct answer to the user: a press in one of the
// plug-in's windows, or the end of one of its dialogs. On X11 every request
// for the window system's focus carries a time (NativeWindows stamps JUCE's
// own), so a choice the user makes later always wins, also one made while the
// host was late to hand the plug-in its press. Nothing watches the keys
// afterwards: past the answers to the same press or dialog (below), wherever
// the user, the host or the window manager puts them next, they stay.
namespace KeyboardFocus
{
    // Gives component the keyboard now. Does nothing while it is not showing.
    void give (juce::Component& component);

    // The answer to a press of the mouse in one of the plug-in's windows:
    // gives component the keyboard. On X11 one request for the press (JUCE
    // makes it as the window is pressed) carries the time a millisecond after
    // the press: the server refuses the answers of the window manager and the
    // host's toolkit that carry the press's own time after it (openbox
    // focuses the host's window that holds the editor and asks it to take the
    // focus, and GTK sets it on a window of its own), and refuses it after a
    // choice the user made later (a press in another window), whichever
    // reaches the server first. Window managers that set the focus without a
    // time (icewm, KWin) activate the host's window after the plug-in's
    // request, or before it when the host is late, and the host's toolkit
    // then takes the focus with a time after the press: while the pointer
    // has not left the editor since the press, those moves into the host's
    // window are answered once each, stamped with the server's time then.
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
    // Window managers that give the focus to the window the dialog belonged
    // to once it has gone (metacity, KWin) do so after this: that move into
    // the host's window (and the toolkit's answer to it) is answered once,
    // until the pointer leaves the editor or the user's next input.
    void giveBackAfterDialog (juce::Component& component, const juce::Component* dialogWindow = nullptr);
}
