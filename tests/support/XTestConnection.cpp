/*
 * Gives tests X connections of their own to act as other clients. XTestConnection wraps one
 * Display to create, map, move and focus windows and to read back the tree, focus, geometry, names
 * and properties, mostly with a round trip so each change reaches the server before it returns.
 * TestWindowManager takes substructure redirect on the root to answer map and configure requests
 * and to hand focus back. WindowManager launches an outside window manager and waits for it to
 * claim the root. ToolkitHostWindow and TestHostWindow are foreign top-level windows that serve
 * their own events from a JUCE event-loop fd callback, and XErrorRecorder swaps in a process-wide
 * Xlib error handler that collects errors.
 */
#include "support/XTestConnection.h"
#include <juce_events/juce_events.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <algorithm>
#include <mutex>

namespace testing_support
{
    namespace
    {
        // The header keeps the display as void* so X11 names never meet JUCE's; this casts it
        // back.
        Display* asDisplay (void* d)   { return static_cast<Display*> (d); }

        // One 32-bit item of a type set as a window's property, as toolkits set theirs.
        void setProperty (Display* d, unsigned long window, const char* name, Atom type, unsigned long item)
        {
            // Xlib takes format-32 data as an array of long, so the item is widened to long even
            // where long is 64 bits.
            const long value = (long) item;
            XChangeProperty (d, window, XInternAtom (d, name, False), type, 32,
                             PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
            XSync (d, False);
        }

        // The recorder's state: Xlib's handler is a plain function.
        std::mutex errorLock;
        // Non-null only while an XErrorRecorder exists; errorLock guards this and handlerBefore.
        std::vector<XErrorRecorder::Error>* recorded = nullptr;
        XErrorHandler handlerBefore = nullptr;

        // While a recorder exists, every error from any connection is stored and swallowed.
        // Otherwise it goes to the handler that was installed when the recorder was made, and is
        // ignored if there was none.
        int recordError (Display* display, XErrorEvent* event)
        {
            const std::lock_guard<std::mutex> lock (errorLock);

            if (recorded != nullptr)
                recorded->push_back ({ display, event->error_code, event->request_code, event->resourceid });
            else if (handlerBefore != nullptr)
                return handlerBefore (display, event);

            return 0;
        }
    }

    //==============================================================================
    XTestConnection::XTestConnection()
        : display (XOpenDisplay (nullptr))
    {
    }

    XTestConnection::~XTestConnection()
    {
        if (display != nullptr)
            XCloseDisplay (asDisplay (display));
    }

    int XTestConnection::getFileDescriptor() const
    {
        // The socket the JUCE event loop watches to call serve() on the window classes below.
        return ConnectionNumber (asDisplay (display));
    }

    // The round trip comes first, so every event the server sent for earlier requests is queued
    // and then discarded; later checks see only what follows.
    void XTestConnection::sync()
    {
        XSync (asDisplay (display), False);
        dropEvents();
    }

    void XTestConnection::dropEvents()
    {
        while (XPending (asDisplay (display)) > 0)
        {
            XEvent event;
            XNextEvent (asDisplay (display), &event);
        }
    }

    unsigned long XTestConnection::createWindow (juce::Rectangle<int> area, unsigned long parent)
    {
        auto* d = asDisplay (display);
        const auto screen = DefaultScreen (d);
        // A parent of 0 means the default screen's root; the border width is 0 and the background
        // is black.
        const auto window = XCreateSimpleWindow (d, parent != 0 ? parent : RootWindow (d, screen), area.getX(), area.getY(),
                                                 (unsigned int) area.getWidth(), (unsigned int) area.getHeight(),
                                                 0, BlackPixel (d, screen), BlackPixel (d, screen));
        // Every window made here carries this one name, which topLevelsNamed can look for.
        XStoreName (d, window, "Test host window");
        XSync (d, False);
        return window;
    }

    // These three drop every queued event on this connection after the round trip, including
    // events selected on other windows.
    void XTestConnection::map (unsigned long window)      { XMapRaised (asDisplay (display), window); sync(); }
    void XTestConnection::unmap (unsigned long window)    { XUnmapWindow (asDisplay (display), window); sync(); }
    void XTestConnection::destroy (unsigned long window)  { XDestroyWindow (asDisplay (display), window); sync(); }

    void XTestConnection::move (unsigned long window, juce::Point<int> topLeft)
    {
        XMoveWindow (asDisplay (display), window, topLeft.x, topLeft.y);
        sync();
    }

    void XTestConnection::resize (unsigned long window, juce::Point<int> size)
    {
        XResizeWindow (asDisplay (display), window, (unsigned int) size.x, (unsigned int) size.y);
        XSync (asDisplay (display), False);
    }

    void XTestConnection::selectPresses (unsigned long window)
    {
        // Replaces this connection's whole event mask on the window, so it ends a FocusChangeMask
        // set by watchFocusInto, and the other way round.
        XSelectInput (asDisplay (display), window, ButtonPressMask);
        XSync (asDisplay (display), False);
    }

    unsigned long XTestConnection::nextPressTime (unsigned long window)
    {
        auto* d = asDisplay (display);
        XSync (d, False);
        XEvent event;
        // Takes the oldest queued press on window, or gives 0 if none came; presses already
        // dropped by sync() are lost.
        return XCheckTypedWindowEvent (d, window, ButtonPress, &event) ? event.xbutton.time : 0;
    }

    void XTestConnection::focus (unsigned long window, unsigned long time)
    {
        // A time of 0 is CurrentTime. The server ignores a time older than its last focus change.
        XSetInputFocus (asDisplay (display), window, RevertToParent, time);
        sync();
    }

    // Acts as a window manager does for a WM_TAKE_FOCUS client: it sets focus with a real server
    // time and sends that same time in the message, so a client that answers with it is not
    // ignored as stale.
    void XTestConnection::activateAsWindowManager (unsigned long window)
    {
        auto* d = asDisplay (display);
        const auto time = serverTime();
        XSetInputFocus (d, window, RevertToParent, time);

        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = (long) XInternAtom (d, "WM_TAKE_FOCUS", False);
        message.xclient.data.l[1] = (long) time;
        // With an empty event mask the server delivers the message to the client that created
        // window, not to this connection.
        XSendEvent (d, window, False, NoEventMask, &message);
        sync();
    }

    unsigned long XTestConnection::raiseError()
    {
        auto* d = asDisplay (display);
        // An id this connection has allocated but never created, so the query draws an error for
        // the installed handler. The id is returned so a test can match it to the error's
        // resource.
        const auto unmade = XAllocID (d);
        XWindowAttributes attributes {};
        XGetWindowAttributes (d, unmade, &attributes);
        return unmade;
    }

    unsigned long XTestConnection::focusedWindow() const
    {
        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus (asDisplay (display), &focused, &revertTo);
        return focused;
    }

    void XTestConnection::watchFocusInto (unsigned long window)
    {
        // Resets the count that focusArrivals accumulates, and replaces this connection's event
        // mask on the window.
        focusWatched = window;
        arrivals = 0;
        XSelectInput (asDisplay (display), window, FocusChangeMask);
        XSync (asDisplay (display), False);
    }

    int XTestConnection::focusArrivals()
    {
        auto* d = asDisplay (display);
        XSync (d, False);
        XEvent event;

        // Takes only FocusIn on the watched window and leaves other events queued. NotifyPointer
        // (focus following the pointer under PointerRoot) and NotifyInferior (focus coming up from
        // a child) are not counted as arrivals.
        while (XCheckTypedWindowEvent (d, focusWatched, FocusIn, &event))
            if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior)
                ++arrivals;

        return arrivals;
    }

    unsigned long XTestConnection::serverTime()
    {
        // A property changed on a window of this connection comes back with
        // the server's time.
        auto* d = asDisplay (display);
        // A 1x1 input-only window off screen, selecting PropertyChange so the notification comes
        // back to this connection.
        XSetWindowAttributes attributes {};
        attributes.event_mask = PropertyChangeMask;
        const auto window = XCreateWindow (d, DefaultRootWindow (d), -1, -1, 1, 1, 0, 0, InputOnly,
                                           CopyFromParent, CWEventMask, &attributes);
        // Appending zero bytes changes nothing, yet the server still sends PropertyNotify stamped
        // with its current time.
        XChangeProperty (d, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);

        XEvent event {};
        // Blocks until that notification arrives; other events stay queued.
        XWindowEvent (d, window, PropertyChangeMask, &event);
        XDestroyWindow (d, window);
        XSync (d, False);
        return event.xproperty.time;
    }

    void XTestConnection::setUserTime (unsigned long window, unsigned long time)
    {
        setProperty (asDisplay (display), window, "_NET_WM_USER_TIME", XA_CARDINAL, time);
    }

    void XTestConnection::setUserTimeWindow (unsigned long window, unsigned long timeWindow)
    {
        setProperty (asDisplay (display), window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW, timeWindow);
    }

    //==============================================================================
    unsigned long XTestConnection::root() const
    {
        return DefaultRootWindow (asDisplay (display));
    }

    std::vector<unsigned long> XTestConnection::children (unsigned long window) const
    {
        Window rootWindow = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<unsigned long> result;

        // A window that has gone fails the query and gives an empty list; the children come bottom
        // to top in stacking order.
        if (XQueryTree (asDisplay (display), window, &rootWindow, &parent, &list, &count) != 0)
        {
            result.assign (list, list + count);

            if (list != nullptr)
                XFree (list);
        }

        return result;
    }

    std::vector<unsigned long> XTestConnection::topLevelWindows() const
    {
        return children (root());
    }

    bool XTestConnection::isChildOf (unsigned long window, unsigned long parent) const
    {
        for (auto child : children (parent))
            if (child == window)
                return true;

        return false;
    }

    bool XTestConnection::hasKeyboardFocusIn (unsigned long window) const
    {
        auto* d = asDisplay (display);
        Window focused = 0;
        int revertTo = 0;
        XGetInputFocus (d, &focused, &revertTo);

        // Up from the focused window, which exists; a window that goes
        // meanwhile ends the walk (its error goes to the process's handler).
        for (Window w = focused; w != None && w != PointerRoot && w != DefaultRootWindow (d);)
        {
            if (w == window)
                return true;

            Window rootWindow = 0, parent = 0;
            Window* list = nullptr;
            unsigned int count = 0;

            if (XQueryTree (d, w, &rootWindow, &parent, &list, &count) == 0)
                return false;

            if (list != nullptr)
                XFree (list);

            w = parent;
        }

        return false;
    }

    bool XTestConnection::isTopLevel (unsigned long window) const
    {
        // Only a direct child of the root counts, so a window reparented into a manager's frame is
        // not top-level here.
        return isChildOf (window, root());
    }

    bool XTestConnection::isMapped (unsigned long window) const
    {
        XWindowAttributes attributes {};
        // Both viewable and unviewable mapped states count; a window that has gone counts as
        // unmapped.
        return XGetWindowAttributes (asDisplay (display), window, &attributes) != 0
                && attributes.map_state != IsUnmapped;
    }

    juce::Rectangle<int> XTestConnection::bounds (unsigned long window) const
    {
        XWindowAttributes attributes {};

        // Gives an empty rectangle when the window has gone; x and y are relative to the parent
        // and the size excludes the border.
        if (XGetWindowAttributes (asDisplay (display), window, &attributes) == 0)
            return {};

        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    juce::Rectangle<int> XTestConnection::screenBounds (unsigned long window) const
    {
        auto* d = asDisplay (display);
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        Window child = 0;

        // The window's origin is translated to root coordinates, so a window inside a frame
        // reports its place on screen.
        if (XGetWindowAttributes (d, window, &attributes) == 0
             || ! XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child))
            return {};

        return { x, y, attributes.width, attributes.height };
    }

    juce::String XTestConnection::name (unsigned long window) const
    {
        XTextProperty property {};
        juce::String result;

        if (XGetWMName (asDisplay (display), window, &property) != 0 && property.value != nullptr)
        {
            // nitems counts the bytes of an 8-bit name, and they are read as UTF-8 whatever
            // encoding the property declares.
            result = juce::String::fromUTF8 (reinterpret_cast<const char*> (property.value), (int) property.nitems);
            XFree (property.value);
        }

        return result;
    }

    std::vector<unsigned long> XTestConnection::topLevelsNamed (const juce::String& wanted) const
    {
        std::vector<unsigned long> result;

        // Only direct children of the root are searched, and matches come back in bottom-to-top
        // order.
        for (auto window : topLevelWindows())
            if (name (window) == wanted)
                result.push_back (window);

        return result;
    }

    std::vector<unsigned long> XTestConnection::windowsProperty (unsigned long window, const char* property) const
    {
        auto* d = asDisplay (display);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> named;

        // Reads at most 4096 items of type WINDOW. A missing property or one of another type gives
        // an empty list, and Xlib returns format-32 items as longs.
        if (XGetWindowProperty (d, window, XInternAtom (d, property, False), 0, 4096, False, XA_WINDOW,
                                &type, &format, &count, &after, &data) == Success
             && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                named.push_back ((unsigned long) reinterpret_cast<long*> (data)[i]);

        if (data != nullptr)
            XFree (data);

        return named;
    }

    unsigned long XTestConnection::windowProperty (unsigned long window, const char* property) const
    {
        const auto named = windowsProperty (window, property);
        // Gives 0 unless the property holds exactly one window.
        return named.size() == 1 ? named.front() : 0;
    }

    juce::StringArray XTestConnection::atomsProperty (unsigned long window, const char* property) const
    {
        auto* d = asDisplay (display);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        juce::StringArray names;

        // Reads at most 64 atoms and turns each into its name; an atom the server cannot name is
        // skipped.
        if (XGetWindowProperty (d, window, XInternAtom (d, property, False), 0, 64, False, XA_ATOM,
                                &type, &format, &count, &after, &data) == Success
             && format == 32)
        {
            for (unsigned long i = 0; i < count; ++i)
            {
                if (auto* name = XGetAtomName (d, (Atom) reinterpret_cast<long*> (data)[i]))
                {
                    names.add (name);
                    XFree (name);
                }
            }
        }

        if (data != nullptr)
            XFree (data);

        return names;
    }

    // A window that cannot be traced to a root child gets 0, and find then places it at the list's
    // end, above every real window. If a and b both fail, they tie, and the answer is false.
    bool XTestConnection::isAbove (unsigned long a, unsigned long b) const
    {
        // The root's children, bottom to top: the one that holds each window.
        const auto holding = [this] (unsigned long window)
        {
            auto* d = asDisplay (display);

            for (Window w = window; w != 0;)
            {
                Window rootWindow = 0, parent = 0;
                Window* list = nullptr;
                unsigned int count = 0;

                if (XQueryTree (d, w, &rootWindow, &parent, &list, &count) == 0)
                    return (Window) 0;

                if (list != nullptr)
                    XFree (list);

                // A window whose parent is the root is the holder. The root itself has no parent,
                // so the walk reaches 0.
                if (parent == rootWindow)
                    return w;

                w = parent;
            }

            return (Window) 0;
        };

        const auto stack = topLevelWindows();
        const auto placeOf = [&stack] (unsigned long w) { return std::find (stack.begin(), stack.end(), w) - stack.begin(); };
        return placeOf (holding (a)) > placeOf (holding (b));
    }

    //==============================================================================
    namespace
    {
        // Set only by the temporary handler during the constructor's round trip; 0 means the
        // server raised no error.
        int refusedRedirect = 0;

        int noteRedirectRefused (Display*, XErrorEvent* event)
        {
            refusedRedirect = event->error_code;
            return 0;
        }
    }

    TestWindowManager::TestWindowManager()
    {
        if (! connection.isOpen())
            return;

        auto* d = asDisplay (connection.getDisplay());

        // Another client is the window manager already: BadAccess.
        refusedRedirect = 0;
        // The first sync sends earlier requests' errors to the previous handler before the swap.
        XSync (d, False);
        const auto before = XSetErrorHandler (noteRedirectRefused);
        // FocusChangeMask on the root brings the FocusIn that serve() uses to hand focus back.
        XSelectInput (d, DefaultRootWindow (d), SubstructureRedirectMask | SubstructureNotifyMask | FocusChangeMask);
        XSync (d, False);
        XSetErrorHandler (before);
        active = refusedRedirect == 0;

        // Only a manager that won the redirect serves events; serve runs on the JUCE message
        // thread whenever the socket becomes readable.
        if (active)
            juce::LinuxEventLoop::registerFdCallback (connection.getFileDescriptor(), [this] (int) { serve(); });
    }

    TestWindowManager::~TestWindowManager()
    {
        if (! active)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (connection.getFileDescriptor());
        auto* d = asDisplay (connection.getDisplay());
        // Clearing the mask gives up the redirect, so another manager may take the display.
        XSelectInput (d, DefaultRootWindow (d), NoEventMask);
        XSync (d, False);
    }

    void TestWindowManager::serve()
    {
        auto* d = asDisplay (connection.getDisplay());

        // Empties Xlib's queue, since events already read into it no longer make the socket
        // readable.
        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            if (event.type == MapRequest)
            {
                // Each window asked to be mapped is mapped, raised and focused, then moved to the
                // end of the focus history without duplicates.
                XMapRaised (d, event.xmaprequest.window);
                XSetInputFocus (d, event.xmaprequest.window, RevertToParent, CurrentTime);
                forget (event.xmaprequest.window);
                focused.push_back (event.xmaprequest.window);
            }
            else if (event.type == UnmapNotify || event.type == DestroyNotify)
            {
                // A window that is unmapped or destroyed leaves the history, so focus never goes
                // back to it.
                forget (event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
            }
            else if (event.type == FocusIn && event.xfocus.window == DefaultRootWindow (d))
            {
                // The focus went back to the root window (the window that had
                // it went): unless someone took it since, the window focused
                // last that is still there gets it.
                Window focusedNow = 0;
                int revertTo = 0;
                XGetInputFocus (d, &focusedNow, &revertTo);

                // Acts only when focus sits on None, PointerRoot or the root. The last window in
                // the history, the most recently mapped one still present, then gets focus.
                if ((focusedNow == None || focusedNow == PointerRoot || focusedNow == DefaultRootWindow (d))
                     && ! focused.empty())
                    XSetInputFocus (d, focused.back(), RevertToParent, CurrentTime);
            }
            else if (event.type == ConfigureRequest)
            {
                const auto& request = event.xconfigurerequest;
                XWindowChanges changes {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                changes.sibling = request.above;
                changes.stack_mode = request.detail;
                // Every requested change, stacking included, passes through as asked; value_mask
                // tells the server which fields to read.
                XConfigureWindow (d, request.window, (unsigned int) request.value_mask, &changes);
            }
        }

        // Sends what the loop asked for, since none of its calls waits for a reply.
        XFlush (d);
    }

    void TestWindowManager::forget (unsigned long window)
    {
        focused.erase (std::remove (focused.begin(), focused.end(), window), focused.end());
    }

    //==============================================================================
    namespace
    {
        // A window manager names a window of its own on the root window
        // while it runs (a name left behind by one that was killed names a
        // window that has gone).
        bool rootNamesAWindowManager (XTestConnection& connection)
        {
            auto* d = asDisplay (connection.getDisplay());
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            unsigned long named = 0;

            // Reads a single WINDOW item; a missing property or one of another type leaves named
            // at 0.
            if (XGetWindowProperty (d, DefaultRootWindow (d), XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", False),
                                    0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
                 && count == 1 && format == 32)
                named = (unsigned long) *reinterpret_cast<long*> (data);

            if (data != nullptr)
                XFree (data);

            // The named window must still be a child of the root, which a manager that was killed
            // no longer has.
            return named != 0 && connection.isTopLevel (named);
        }
    }

    namespace
    {
        // Gives the argument list for each kind; one kind is launched through env so that its
        // environment settings reach the process.
        juce::StringArray commandOf (WindowManager::Kind kind)
        {
            switch (kind)
            {
                case WindowManager::Kind::openbox:   return { "/usr/bin/openbox", "--sm-disable" };
                case WindowManager::Kind::metacity:  return { "/usr/bin/metacity", "--sm-disable", "--no-composite" };
                case WindowManager::Kind::icewm:     return { "/usr/bin/icewm" };
                case WindowManager::Kind::kwin:      return { "/usr/bin/env", "KWIN_COMPOSE=N", "QT_QPA_PLATFORM=xcb", "/usr/bin/kwin_x11" };
            }

            return {};
        }

        juce::File programOf (WindowManager::Kind kind)
        {
            const auto command = commandOf (kind);
            // For an env command the program is the last item, otherwise the first; the four-item
            // env command gives item 3.
            return juce::File (command[command[0] == "/usr/bin/env" ? command.size() - 1 : 0]);
        }
    }

    const char* WindowManager::nameOf (Kind kind)
    {
        switch (kind)
        {
            case Kind::openbox:   return "openbox";
            case Kind::metacity:  return "metacity";
            case Kind::icewm:     return "icewm";
            case Kind::kwin:      return "KWin";
        }

        return "";
    }

    bool WindowManager::isAvailable (Kind k)
    {
        // Only checks that the program file exists; nothing is run.
        return programOf (k).existsAsFile();
    }

    WindowManager::WindowManager (Kind k)
        : kind (k)
    {
        XTestConnection watcher;

        // Starts nothing when the program is missing, the display cannot be opened, or a live
        // manager is already named on the root; active then stays false.
        if (! isAvailable (kind) || ! watcher.isOpen() || rootNamesAWindowManager (watcher))
            return;

        if (! process.start (commandOf (kind), 0))
            return;

        // It manages the display once it names itself on the root window.
        const auto end = juce::Time::getMillisecondCounter() + 30000;

        // Polls every 5 ms for up to 30 seconds and stops early if the process ends.
        while (process.isRunning() && ! rootNamesAWindowManager (watcher) && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        active = process.isRunning() && rootNamesAWindowManager (watcher);
    }

    WindowManager::~WindowManager()
    {
        // A manager that never started or has already ended is neither stopped nor waited for.
        if (! process.isRunning())
            return;

        if (kind == Kind::openbox)
        {
            // Asked to end, it takes its windows off the display first.
            juce::ChildProcess exit;

            // A separate process asks the running manager to end; each of the two gets up to five
            // seconds.
            if (exit.start (juce::StringArray { "/usr/bin/openbox", "--exit" }, 0))
                exit.waitForProcessToFinish (5000);
        }

        // Every other kind gets no grace time and is killed unless it has already ended.
        if (! process.waitForProcessToFinish (kind == Kind::openbox ? 5000 : 0))
            process.kill();

        // Its connection closes with it, and the display names no window
        // manager: the next may start.
        XTestConnection watcher;
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        // Polls every 5 ms for up to 10 seconds until the root no longer names a live top-level
        // window.
        while (watcher.isOpen() && rootNamesAWindowManager (watcher) && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);
    }

    //==============================================================================
    ToolkitHostWindow::ToolkitHostWindow (juce::Rectangle<int> bounds, int noteDelayMs, unsigned long ownerWindow)
        : noteDelay (noteDelayMs)
    {
        // Without a connection, handle stays 0, and the destructor then does nothing.
        if (! connection.isOpen())
            return;

        auto* d = asDisplay (connection.getDisplay());
        handle = connection.createWindow (bounds);

        // Its place is its own, and it takes part in the focus protocol.
        XSizeHints sizeHints {};
        // USPosition and PPosition ask a window manager to keep the given place.
        sizeHints.flags = USPosition | PPosition;
        sizeHints.x = bounds.getX();
        sizeHints.y = bounds.getY();
        XSetWMNormalHints (d, handle, &sizeHints);

        XWMHints hints {};
        // InputHint true together with WM_TAKE_FOCUS means the window accepts focus set on it and
        // is also asked to take it.
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (d, handle, &hints);

        Atom protocols[] = { XInternAtom (d, "WM_DELETE_WINDOW", False), XInternAtom (d, "WM_TAKE_FOCUS", False) };
        XSetWMProtocols (d, handle, protocols, 2);

        // With an owner, the window becomes a utility window that is transient for that owner.
        if (ownerWindow != 0)
        {
            const auto utility = XInternAtom (d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
            XChangeProperty (d, handle, XInternAtom (d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&utility), 1);
            XSetTransientForHint (d, handle, ownerWindow);
        }

        // The window of its own that holds the keys, as GTK's, and the one its
        // user's time goes on.
        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask;
        // An input-only child, mapped, that takes key presses once focus is set on it.
        focusWindow = XCreateWindow (d, handle, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
        XMapWindow (d, focusWindow);

        // Never mapped and parented to the root; _NET_WM_USER_TIME_WINDOW points the manager to it
        // for the user's time instead of the window itself.
        userTimeWindow = XCreateWindow (d, DefaultRootWindow (d), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        connection.setUserTimeWindow (handle, userTimeWindow);

        // Presses and keys on the window itself reach serve(); keys on focusWindow come through
        // that window's own mask.
        XSelectInput (d, handle, ButtonPressMask | KeyPressMask);
        connection.map (handle);
        juce::LinuxEventLoop::registerFdCallback (connection.getFileDescriptor(), [this] (int) { serve(); });
    }

    ToolkitHostWindow::~ToolkitHostWindow()
    {
        *alive = false;

        if (handle == 0)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (connection.getFileDescriptor());
        connection.destroy (handle);
        connection.destroy (userTimeWindow);
    }

    bool ToolkitHostWindow::hasKeyboardFocus() const
    {
        return connection.hasKeyboardFocusIn (handle);
    }

    juce::Rectangle<int> ToolkitHostWindow::screenBounds() const
    {
        return connection.screenBounds (handle);
    }

    void ToolkitHostWindow::serve()
    {
        auto* d = asDisplay (connection.getDisplay());
        const auto takeFocus = XInternAtom (d, "WM_TAKE_FOCUS", False);

        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            // Only WM_TAKE_FOCUS for the window itself is answered; WM_DELETE_WINDOW and other
            // messages are read and dropped.
            if (event.type == ClientMessage && event.xclient.window == handle
                 && (Atom) event.xclient.data.l[0] == takeFocus)
            {
                // The window manager's time, as GTK answers.
                XSetInputFocus (d, focusWindow, RevertToParent, (Time) event.xclient.data.l[1]);
            }
            else if (event.type == ButtonPress && noteDelay >= 0)
            {
                const auto time = event.xbutton.time;
                // The press time goes onto the user-time window noteDelay ms later, so a manager
                // can be shown a late user time. The shared alive flag stops the callback once the
                // window is gone.
                juce::Timer::callAfterDelay (noteDelay, [this, time, alive = alive]
                {
                    if (*alive)
                        connection.setUserTime (userTimeWindow, time);
                });
            }
            else if (event.type == KeyPress)
            {
                // Counts key presses arriving on the window or on focusWindow.
                ++keys;
            }
        }

        XFlush (d);
    }

    //==============================================================================
    TestHostWindow::TestHostWindow (juce::Rectangle<int> bounds)
    {
        if (! connection.isOpen())
            return;

        // A plain host with no hints or protocols, selecting button presses only.
        handle = connection.createWindow (bounds);
        XSelectInput (asDisplay (connection.getDisplay()), handle, ButtonPressMask);
        connection.map (handle);
        juce::LinuxEventLoop::registerFdCallback (connection.getFileDescriptor(), [this] (int) { serve(); });
    }

    TestHostWindow::~TestHostWindow()
    {
        if (handle == 0)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (connection.getFileDescriptor());
        connection.destroy (handle);
    }

    void TestHostWindow::serve()
    {
        auto* d = asDisplay (connection.getDisplay());

        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            if (event.type == ButtonPress && event.xbutton.window == handle)
            {
                // setUserTime syncs, so the property is on the server before focus is set with
                // that same press time.
                connection.setUserTime (handle, event.xbutton.time);
                XSetInputFocus (d, handle, RevertToParent, event.xbutton.time);
            }
        }

        XFlush (d);
    }

    //==============================================================================
    XErrorRecorder::XErrorRecorder()
    {
        const std::lock_guard<std::mutex> lock (errorLock);
        recorded = new std::vector<Error>();
        // Installs recordError for the whole process; handlerBefore keeps whatever handler was in
        // place.
        handlerBefore = XSetErrorHandler (recordError);
    }

    XErrorRecorder::~XErrorRecorder()
    {
        const std::lock_guard<std::mutex> lock (errorLock);

        // A handler installed after this one (which may hand errors on to
        // recordError, which then hands them to the one before) stays.
        const auto current = XSetErrorHandler (handlerBefore);

        // A handler installed after this recorder's is put back, and in that case handlerBefore is
        // not left installed.
        if (current != recordError)
            XSetErrorHandler (current);

        // From here on, recordError passes errors to handlerBefore.
        delete recorded;
        recorded = nullptr;
    }

    std::vector<XErrorRecorder::Error> XErrorRecorder::errors() const
    {
        const std::lock_guard<std::mutex> lock (errorLock);
        // Returns a copy, so the caller reads it without the lock while errors may keep arriving.
        return *recorded;
    }

    void XErrorRecorder::clear()
    {
        const std::lock_guard<std::mutex> lock (errorLock);
        recorded->clear();
    }

    juce::String XErrorRecorder::describe (const void* hostDisplay) const
    {
        juce::String text;

        // Writes one line per error and names its connection by comparing the error's display
        // pointer with hostDisplay.
        for (const auto& error : errors())
            text << "X error " << error.errorCode << " of request " << error.requestCode << " on window 0x"
                 << juce::String::toHexString ((juce::int64) error.resource) << " ("
                 << (error.display == hostDisplay ? "the host's connection" : "another connection") << ")\n";

        return text;
    }
}
