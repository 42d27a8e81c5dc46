#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the editors need of the window system's connection inside a host,
// where the windows around theirs (the host's, the window manager's) are not
// their own. (The keyboard focus is KeyboardFocus's.)
namespace NativeWindows
{
    // On X11, keeps the X errors of JUCE's X connection from the host's X
    // error handler, which ends many hosts. JUCE's X11 code walks the window
    // tree up from the host's windows (the keyboard focus window, the parents
    // of the editor's window): a window the host or its window manager
    // destroys during that walk is named after it is gone, and the X server
    // answers with an error that JUCE's code allows for.
    //
    // The errors are taken on that connection itself, whatever thread reads
    // them and whichever way: Xlib asks a connection's conversion of each
    // error code before the process's error handler, and on JUCE's connection
    // this module's conversion answers that the error is taken. The process's
    // handler, which the host and every other module loaded in it share, is
    // never touched, so the errors of every other connection reach it as they
    // did; and nothing leads into this module once JUCE has closed its
    // connection at its shutdown (the conversions go with it), before the
    // module can be unloaded.
    //
    // The conversions are set once for each connection JUCE opens (JUCE's
    // connection is opened here if it is not yet), together with the note of
    // the last press (lastPressTime); later calls find them set. Every editor
    // calls this as it opens: a connection JUCE opens again after closing one
    // gets them then. Does nothing elsewhere.
    void keepXErrorsFromHost();

    // On X11, the X server's time of the last press of a mouse button that
    // Xlib read on JUCE's connection (the press a mouse-down of the plug-in's
    // windows comes from): 0 before the first, and elsewhere.
    unsigned long lastPressTime();

    // On X11, the X server's time now (a property changed on a window of the
    // plug-in's own comes back stamped with it): 0 without a connection, and
    // elsewhere.
    unsigned long serverTime();

    // A round trip (a query and its reply) reads every event that had
    // arrived into Xlib's queue, where the connection's descriptor no longer
    // tells of them, and a host's loop wakes the plug-in only for data still
    // to be read: a click or a key release would wait there for the next event
    // to arrive. Each round trip the plug-in makes itself is followed by this:
    // JUCE's X11 callback is asked to take what waits. Does nothing elsewhere.
    void handOnQueuedEvents();

    constexpr int queuedEventsCheckMs = 25;

    // On X11, keeps the plug-in's window events from waiting in Xlib's queue
    // while an editor of the module is open (the librarian's window goes with
    // its editor): for the round trips JUCE makes (the tooltip's pointer
    // queries, say), a check every queuedEventsCheckMs hands them on to JUCE
    // while at least one object of this class lives in the module, and stops
    // with the last. Each editor holds one. Does nothing elsewhere.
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
}
