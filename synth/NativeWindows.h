#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the plug-in needs to know and do about its native windows inside a
// host, where the windows around them (the host's, the window manager's) are
// not its own.
namespace NativeWindows
{
    // On X11, keeps the X errors of the plug-in's own X connection from the
    // host's X error handler, which ends many hosts. JUCE's X11 code walks
    // the window tree up from the host's windows (the keyboard focus window,
    // the parents of the editor's window): a window the host or its window
    // manager destroys during that walk is named after it is gone, and the X
    // server answers with an error that JUCE's code allows for.
    //
    // The errors are taken on that connection itself, whatever thread reads
    // them and whichever way: Xlib asks a connection's conversion of each
    // error code before the process's error handler, and on JUCE's connection
    // this module's conversion answers that the error is taken. The process's
    // handler, which the host and every other module loaded in it share, is
    // never touched, so the errors of every other connection reach it as they
    // did; and nothing leads into this module once JUCE has closed its
    // connection at its shutdown (the conversions go with it), before the
    // module can be unloaded. Called whenever an editor opens: a connection
    // JUCE opens again after closing one gets them then. Does nothing
    // elsewhere.
    void keepXErrorsFromHost();

    constexpr int queuedEventsCheckMs = 25;

    // On X11, keeps the plug-in's window events from waiting in Xlib's queue
    // while an editor of the module is open (the librarian's window goes with
    // its editor). A query and its reply read every event that had arrived
    // into that queue, where the connection's descriptor no longer tells of
    // them, and a host's loop wakes the plug-in only for data still to be
    // read: a click or a key release would wait there for the next event to
    // arrive. The queries of this file hand them on at once; for those that
    // JUCE makes (the tooltip's pointer queries, say), a check every
    // queuedEventsCheckMs hands them on to JUCE while at least one object of
    // this class lives in the module, and stops with the last. Each editor
    // holds one. Does nothing elsewhere.
    class QueuedEventsCheck
    {
    public:
        QueuedEventsCheck();
        ~QueuedEventsCheck();

        // How many checks the module has made so far (none while no object
        // of this class lives).
        static int checksMade();

    private:
        bool holding = false;

        JUCE_DECLARE_NON_COPYABLE (QueuedEventsCheck)
    };

    // True while the native window holding component is on the screen: not
    // hidden or minimised by the host (a host may hide the window it embeds
    // the editor in without closing the editor), and still there.
    bool isOnScreen (const juce::Component& component);

    // Gives component the keyboard: JUCE's keyboard focus, and the native
    // window's focus when that lies elsewhere (in the host's window, say).
    // Does nothing while component is not showing.
    void giveKeyboardFocus (juce::Component& component);

    // After a window of the plug-in's own (a file dialog) has closed: gives
    // component the keyboard, and for keyboardReturnMs gives it back wherever
    // a window manager puts it as the closed window goes: nowhere, the host's
    // window that holds the editor, or another window of the host where
    // nobody has pressed a key or a button since the dialog ended. The keys
    // stay in a window the user chose (a press in it, noted by its toolkit),
    // in a window that tells nothing of its user, in another window of the
    // plug-in, and with another component of the plug-in that takes them.
    void returnKeyboardFocus (juce::Component& component);

    // After a press of the mouse in one of the plug-in's windows: gives
    // component the keyboard, and on X11 for keyboardReturnMs gives it back
    // when it goes where the window manager or the host's toolkit put it in
    // answer to that press: nowhere, or the host's window that holds the
    // editor while nobody has pressed a key or a button in it since. Both set
    // the focus with the press's time, and the server takes such a request
    // after the plug-in's own when the plug-in took the keys within the
    // press's millisecond (as it does where the host's window thread hands it
    // the press at once): the last one would keep the keys. They stay where
    // returnKeyboardFocus leaves them.
    void giveKeyboardFocusOnClick (juce::Component& component);

    constexpr int keyboardReturnMs = 600;
}
