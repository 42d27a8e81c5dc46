#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <memory>
#include <vector>

// The tests' own view of the X server, as a host that is not built on JUCE
// has one: a connection of its own (Xlib, without JUCE), its own windows,
// what a window manager would read of the other clients' windows, and the
// process's X error handler. (No X11 type appears here: X11's names clash
// with JUCE's.)
namespace testing_support
{
    class XTestConnection
    {
    public:
        XTestConnection();
        ~XTestConnection();

        bool isOpen() const noexcept              { return display != nullptr; }
        void* getDisplay() const noexcept         { return display; }
        int getFileDescriptor() const;

        // Reads and drops every event that has arrived, and waits for the
        // server to have handled every request made so far.
        void sync();
        void dropEvents();

        // A top-level window of this connection, as a host's plug-in window,
        // or a window inside parent (bounds in its coordinates).
        unsigned long createWindow (juce::Rectangle<int> bounds, unsigned long parent = 0);
        void map (unsigned long window);
        void unmap (unsigned long window);
        void destroy (unsigned long window);
        void move (unsigned long window, juce::Point<int> topLeft);
        void resize (unsigned long window, juce::Point<int> size);

        // The presses of the mouse in window (not in a window inside it that
        // another client hears them in) are heard on this connection:
        // nextPressTime reads the time of the next one that has come (0 for
        // none yet).
        void selectPresses (unsigned long window);
        unsigned long nextPressTime (unsigned long window);

        // Gives a window the keyboard focus, as a window manager gives it to a
        // window that has just been mapped; with a time (of the server's), as
        // a request stamped with it (the server ignores it when the focus
        // changed later than that).
        void focus (unsigned long window, unsigned long time = 0);

        // Activates a top-level window as a window manager does when it picks
        // the window to focus next (metacity as a dialog goes): the focus set
        // on it, and the window asked to take it (WM_TAKE_FOCUS), both with the
        // server's time now.
        void activateAsWindowManager (unsigned long window);

        // Asks the server about a window that does not exist (an id of this
        // connection's own that it never made): an X error of this connection
        // (BadWindow of GetWindowAttributes) goes to the process's X error
        // handler. Returns the id asked about.
        unsigned long raiseError();

        // The window that has the keyboard focus (0 for none, 1 for the
        // window under the pointer).
        unsigned long focusedWindow() const;

        // Whether the keyboard focus is on window or on a window inside it
        // (a window that goes meanwhile is answered with an X error).
        bool hasKeyboardFocusIn (unsigned long window) const;

        // Counts, from this call on, the times the keyboard focus comes onto
        // window or into a window inside it (focusArrivals reads them).
        void watchFocusInto (unsigned long window);
        int focusArrivals();

        // The X server's time now, as the server stamps events.
        unsigned long serverTime();

        // Notes time on a window as its user's last input in it, as GTK and
        // Qt do on every press of a key or a mouse button (EWMH's
        // _NET_WM_USER_TIME).
        void setUserTime (unsigned long window, unsigned long time);

        // Names the window that carries a window's user time, as GTK and Qt
        // name one on their top-level windows before any press is noted
        // (EWMH's _NET_WM_USER_TIME_WINDOW).
        void setUserTimeWindow (unsigned long window, unsigned long timeWindow);

        // Any client's windows. These ask only about windows known to exist
        // (they are looked up in their parents' lists first), so they never
        // cause an X error themselves.
        std::vector<unsigned long> children (unsigned long window) const;
        std::vector<unsigned long> topLevelWindows() const;
        unsigned long root() const;
        bool isTopLevel (unsigned long window) const;
        bool isChildOf (unsigned long window, unsigned long parent) const;

        // Only for windows that exist.
        bool isMapped (unsigned long window) const;
        juce::Rectangle<int> bounds (unsigned long window) const;

        // Where a window that exists lies on the screen (a window manager's
        // frame may hold it).
        juce::Rectangle<int> screenBounds (unsigned long window) const;
        juce::String name (unsigned long window) const;

        // The top-level windows of any client whose name is name.
        std::vector<unsigned long> topLevelsNamed (const juce::String& name) const;

        // A window's property that names one window (WM_TRANSIENT_FOR, say),
        // or 0; and the names of the atoms a property lists (_NET_WM_STATE).
        unsigned long windowProperty (unsigned long window, const char* property) const;
        std::vector<unsigned long> windowsProperty (unsigned long window, const char* property) const;
        juce::StringArray atomsProperty (unsigned long window, const char* property) const;

        // Whether the top-level window (a window manager's frame, say) that
        // holds a lies above the one that holds b.
        bool isAbove (unsigned long a, unsigned long b) const;

    private:
        void* display = nullptr;
        unsigned long focusWatched = 0;
        int arrivals = 0;

        JUCE_DECLARE_NON_COPYABLE (XTestConnection)
    };

    // The least of a window manager, for the tests that need one: windows
    // that ask to be shown are shown and given the keyboard focus (as most
    // window managers do with a new window), moves and stacking asked for are
    // done, and when the focus has gone to the root window (as it does when
    // the window that had it goes) and nobody has taken it since, it gives
    // the focus to the window it focused last that is still there (or leaves
    // it on the root window). It serves its connection from JUCE's message
    // loop. There can be only one on a display (isActive tells whether this
    // one is).
    class TestWindowManager
    {
    public:
        TestWindowManager();
        ~TestWindowManager();

        bool isActive() const noexcept   { return active; }

    private:
        void serve();
        void forget (unsigned long window);

        XTestConnection connection;
        bool active = false;
        std::vector<unsigned long> focused;   // in the order it focused them

        JUCE_DECLARE_NON_COPYABLE (TestWindowManager)
    };

    // A real window manager on the display for as long as this object lives
    // (it runs as a process of its own, with its own settings, from HOME).
    // isActive tells whether it manages the display. How they focus differs:
    //   - openbox focuses a window on a click in it (asking the window to take
    //     the focus, where the window takes part in the focus protocol) and
    //     each new window, with the event's time; as a focused window goes,
    //     it gives the focus to the window focused before it;
    //   - metacity does the same, and gives the focus to the window a dialog
    //     belongs to (or another) as the dialog goes, with the time then;
    //   - icewm and KWin set the focus without a time (the server takes it
    //     whenever it arrives), after the click has reached its window; KWin
    //     asks the window to take the focus with the time then, leaves utility
    //     windows out of the windows it focuses next and gives the focus back
    //     to the window a dialog belongs to as the dialog goes.
    class WindowManager
    {
    public:
        enum class Kind { openbox, metacity, icewm, kwin };

        explicit WindowManager (Kind kind);
        virtual ~WindowManager();

        static bool isAvailable (Kind kind);
        static const char* nameOf (Kind kind);
        bool isActive() const noexcept   { return active; }
        Kind getKind() const noexcept    { return kind; }

    private:
        const Kind kind;
        juce::ChildProcess process;
        bool active = false;

        JUCE_DECLARE_NON_COPYABLE (WindowManager)
    };

    struct Openbox : WindowManager
    {
        Openbox() : WindowManager (Kind::openbox) {}
        static bool isAvailable()   { return WindowManager::isAvailable (Kind::openbox); }
    };

    // A host's top-level window as GTK keeps one under a window manager: it
    // takes part in the focus protocol (EWMH, WM_TAKE_FOCUS), which it
    // answers by setting the keyboard focus on a window of its own inside it
    // with the time the window manager gave; it names a window for its user's
    // time (_NET_WM_USER_TIME_WINDOW, see setUserTime) and notes a press of
    // the mouse there only noteDelayMs after it handled the press, or never
    // when noteDelayMs is negative (Ardour's windows note none). Keys that
    // reach it are counted. Mapped on construction at bounds (a window
    // manager keeps the place); served from JUCE's message loop.
    //
    // A window holding a host's plug-in editor may be a utility window that
    // belongs to the host's main window (ownerWindow; Ardour's are).
    class ToolkitHostWindow
    {
    public:
        ToolkitHostWindow (juce::Rectangle<int> bounds, int noteDelayMs, unsigned long ownerWindow = 0);
        ~ToolkitHostWindow();

        unsigned long window() const noexcept   { return handle; }
        int keysHeard() const noexcept          { return keys; }

        // Whether the keyboard focus is on this window or inside it.
        bool hasKeyboardFocus() const;

        // Where it lies on the screen.
        juce::Rectangle<int> screenBounds() const;

    private:
        void serve();

        XTestConnection connection;
        unsigned long handle = 0, focusWindow = 0, userTimeWindow = 0;
        const int noteDelay;
        int keys = 0;
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);

        JUCE_DECLARE_NON_COPYABLE (ToolkitHostWindow)
    };

    // A host's own top-level window as toolkits keep theirs: a press of the
    // mouse in it gives it the keyboard focus and is noted on it as its user's
    // last input (see setUserTime). Mapped on construction, at bounds; it
    // serves its connection from JUCE's message loop.
    class TestHostWindow
    {
    public:
        explicit TestHostWindow (juce::Rectangle<int> bounds);
        ~TestHostWindow();

        unsigned long window() const noexcept   { return handle; }

    private:
        void serve();

        XTestConnection connection;
        unsigned long handle = 0;

        JUCE_DECLARE_NON_COPYABLE (TestHostWindow)
    };

    // Plays a host's X error handler: every X error of the process that
    // reaches it is kept (GTK's handler, in Ardour say, would end the host
    // instead). Installed on construction, in front of whatever was there;
    // the handler before it comes back on destruction when it is still this
    // one's turn.
    class XErrorRecorder
    {
    public:
        struct Error
        {
            void* display = nullptr;
            int errorCode = 0, requestCode = 0;
            unsigned long resource = 0;
        };

        XErrorRecorder();
        ~XErrorRecorder();

        std::vector<Error> errors() const;
        void clear();

        // One line per error, with the connection it came on named by the
        // given display (or "another connection").
        juce::String describe (const void* hostDisplay) const;

    private:
        JUCE_DECLARE_NON_COPYABLE (XErrorRecorder)
    };
}
