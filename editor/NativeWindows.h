#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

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

    // On X11, the time of the user's last input that Xlib read on JUCE's
    // connection: a press of a mouse button or of a key in one of the
    // plug-in's windows. 0 before the first, and elsewhere.
    unsigned long lastInputTime();

    // On X11, the time a request for the keyboard focus made in answer to
    // the user's last input carries: a millisecond after that input, where
    // the server's clock has passed it (the window manager and the host's
    // toolkit answer the same input with its own time: the server refuses
    // theirs after the plug-in's), else the input's own time. A choice the
    // user makes later carries a later time, so the server refuses the
    // plug-in's request after it. 0 before any input, and elsewhere.
    //
    // Every request for the focus that JUCE makes without a time (JUCE asks
    // so as one of its windows is pressed, and as a component takes the
    // keyboard while its window lacks the window system's focus) goes out
    // with this time instead (with the server's time then, before the user's
    // first input): the server would take an untimed request whenever it
    // arrives, also after a later choice of the user's made while the host
    // was late. (Set with the connection's hooks, on JUCE's connection only.)
    unsigned long timeForInputAnswer();

    // On X11, whether the module's last request for the keyboard focus (its
    // own or JUCE's) was for window, with time.
    bool lastFocusRequestWas (unsigned long window, unsigned long time);

    // On X11, the top-level window a window manager manages that holds
    // component's window (the host's window that holds an editor, a window
    // of the plug-in's own): the window named by the window manager's state
    // on it, or the root's child without a window manager. 0 for none.
    unsigned long topLevelWindowOf (const juce::Component& component);

    // On X11, names the top-level window that holds owner (the host's
    // window that holds the editor, the librarian's window) as the one
    // window belongs to (WM_TRANSIENT_FOR), before window is shown: window
    // managers keep it in front of that window, give the focus back to that
    // window when it goes, and let another application come above it. Does
    // nothing elsewhere.
    void setTransientFor (juce::Component& window, const juce::Component& owner);

    // Where component lies on the screen, in JUCE's logical coordinates, as
    // the window system has the window that holds it (JUCE's own idea misses
    // the moves of a host's window that holds an editor). JUCE's idea
    // elsewhere.
    juce::Rectangle<int> screenAreaOf (const juce::Component& component);

    // On X11, once, the answer to the next move of the keyboard focus away
    // from own (the window of a component the plug-in just gave the keys)
    // that concerns holder, the top-level window of the host's that holds
    // own: window managers that set the focus without a time (KWin, icewm)
    // activate the host's window after a press in the editor later than the
    // plug-in's request, and the host's toolkit then takes the focus for a
    // window of its own with a time later than the press; metacity and KWin
    // give the focus to the window a dialog belonged to once the dialog has
    // gone. answer runs on the message thread when the focus next moves from
    // or to own or holder (it asks where the focus is: only a window inside
    // holder is answered), and returns true to wait for the next move (the
    // focus is still in own, nowhere, or in dialog, the plug-in's dialog
    // window that is going; 0 for none). Called before the plug-in's own
    // request, so that no move after it goes unheard (the move that request
    // makes itself leaves the focus in own). The pointer leaving own or
    // entering holder's own part (its controls: the user may choose the host
    // next), or the user's next input in the plug-in's windows, ends it: a
    // move noted before that is answered once more, with latest (the time it
    // ended) as the latest time the answer may carry, so that a choice the
    // user made after it still wins; answer gets latest 0 otherwise. A later
    // call ends it too. Does nothing where own is a top-level window itself,
    // and elsewhere.
    void answerFocusMoveInHolder (unsigned long own, unsigned long holder, unsigned long dialog,
                                  std::function<bool (unsigned long latest)> answer);

    // Ends what answerFocusMoveInHolder waits for, without an answer.
    void forgetFocusAnswer();

    // On X11, whether the pointer left one of the plug-in's windows (for a
    // window that is not inside it) at time or later.
    bool pointerLeftSince (unsigned long time);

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
