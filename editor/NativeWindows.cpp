// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <X11/Xproto.h>
 #include <dlfcn.h>
 #include <atomic>
 #include <array>
#endif

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace NativeWindows
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // Asked by Xlib, on JUCE's connection only and before the process's
        // error handler, to convert an X error of the given code: False takes
        // the error. It reads nothing, so any thread may ask it at any time
        // (while JUCE shuts down too).
        Bool takeError (::Display*, XErrorEvent*, xError*)   { return False; }

        using ErrorConversion = Bool (*) (::Display*, XErrorEvent*, xError*);
        using SetErrorConversion = ErrorConversion (*) (::Display*, int, ErrorConversion);
        using EventConversion = Bool (*) (::Display*, XEvent*, xEvent*);
        using SetEventConversion = EventConversion (*) (::Display*, int, EventConversion);

        // A function of the X library JUCE loaded (the module links none of
        // its own); it stays loaded while JUCE's connection is open.
        void* findInJucesXLibrary (const char* name)
        {
            Dl_info info {};

            if (dladdr (reinterpret_cast<void*> (juce::X11Symbols::getInstance()->xCloseDisplay), &info) == 0
                 || info.dli_fname == nullptr)
                return nullptr;

            auto* library = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);

            if (library == nullptr)
                return nullptr;

            auto* function = dlsym (library, name);
            dlclose (library);
            return function;
        }

        // JUCE's X connection when it has one open (none is opened here).
        ::Display* displayIfOpen()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        // JUCE's X connection, opened if it is not yet. Without a display
        // there is nothing to look after (and no X library loaded).
        ::Display* openDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstance();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        // X11's event type of a key press (JUCE's declarations take its name).
        constexpr int keyPressEvent = 2;

        // True when a is later than b on the server's clock (which wraps).
        bool isLater (unsigned long a, unsigned long b)   { return (juce::int32) (::Time) (a - b) > 0; }

        // What this module sets on one connection JUCE opened, from the first
        // editor on: the conversions of its errors (kept from the host), the
        // note of the user's input and of the focus and pointer moves that the
        // keys answer, the time on JUCE's requests for the focus, and a window
        // of its own that tells the server's time. It goes with JUCE's other
        // objects when JUCE shuts down, before JUCE closes the connection; the
        // next connection gets one of its own.
        class Connection : public juce::DeletedAtShutdown
        {
        public:
            ~Connection() override
            {
                endFocusAnswer();

                // The conversions and JUCE's focus requests lead into this
                // object: they go first.
                if (display == displayIfOpen() && display != nullptr)
                {
                    juce::XWindowSystemUtilities::ScopedXLock xLock;
                    auto* x = juce::X11Symbols::getInstance();

                    if (setEventConversion != nullptr)
                        for (auto type : notedEvents)
                            if (conversions[(size_t) type] != nullptr)
                                setEventConversion (display, type, conversions[(size_t) type]);

                    if (x->xSetInputFocus == stampedSetInputFocus && unstampedSetInputFocus != nullptr)
                        x->xSetInputFocus = unstampedSetInputFocus;

                    if (clock != 0)
                        x->xDestroyWindow (display, clock);
                }

                clearSingletonInstance();
            }

            // Made once the connection is open (keepXErrorsFromHost).
            JUCE_DECLARE_SINGLETON (Connection, false)

            ::Display* getDisplay() const noexcept           { return display; }
            unsigned long getLastPress() const noexcept      { return lastPress.load(); }
            unsigned long getLastInput() const noexcept      { return lastInput.load(); }

            ::Time now() const
            {
                if (clock == 0)
                    return 0;

                auto* x = juce::X11Symbols::getInstance();
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                x->xChangeProperty (display, clock, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
                x->xSync (display, False);

                XEvent event {};
                return x->xCheckWindowEvent (display, clock, PropertyChangeMask, &event) ? event.xproperty.time : 0;
            }

            ::Time timeForInputAnswer() const
            {
                const auto input = (::Time) lastInput.load();

                if (input == 0)
                    return 0;

                // A time the server has not reached is ignored: the input's
                // own time while its clock is still there.
                const auto serverNow = now();
                return serverNow == 0 || isLater (serverNow, input) ? input + 1 : input;
            }

            bool lastRequestWas (unsigned long window, unsigned long time) const noexcept
            {
                return lastRequestWindow.load() == window && lastRequestTime.load() == time;
            }

            bool pointerLeftSince (unsigned long time) const noexcept
            {
                const auto left = lastLeave.load();
                return left != 0 && ! isLater (time, left);
            }

            // Message thread: see NativeWindows::answerFocusMoveInHolder.
            void answerFocusMoveInHolder (::Window own, ::Window holder, ::Window dialog, std::function<bool (unsigned long)> answer)
            {
                endFocusAnswer();

                if (own == 0 || holder == 0 || own == holder || answer == nullptr)
                    return;

                {
                    // The moves of the focus and of the pointer over the
                    // host's window are heard here too (its own client keeps
                    // hearing them: every client chooses its own). Chosen
                    // each time: a window of the same number may be another.
                    juce::XWindowSystemUtilities::ScopedXLock xLock;
                    juce::X11Symbols::getInstance()->xSelectInput (display, holder,
                                                                   FocusChangeMask | EnterWindowMask | LeaveWindowMask);
                }

                pendingAnswer = std::move (answer);
                answerOwn = own;
                answerHolder = holder;
                answerDialog = dialog;
                answerCancelledAt = 0;
                answerArmed = true;
            }

            void endFocusAnswer()
            {
                answerArmed = false;
                pendingAnswer = nullptr;
                answerOwn = 0;
                answerHolder = 0;
                answerDialog = 0;
                ++answerGeneration;
            }

        private:
            Connection()
                : display (displayIfOpen())
            {
                if (display == nullptr)
                    return;

                auto* x = juce::X11Symbols::getInstance();
                const auto setErrorConversion = reinterpret_cast<SetErrorConversion> (findInJucesXLibrary ("XESetWireToError"));
                setEventConversion = reinterpret_cast<SetEventConversion> (findInJucesXLibrary ("XESetWireToEvent"));

                juce::XWindowSystemUtilities::ScopedXLock xLock;

                // Each error code (1 to 255) has a conversion of its own.
                if (setErrorConversion != nullptr)
                    for (int code = 1; code < 256; ++code)
                        setErrorConversion (display, code, takeError);

                if (setEventConversion != nullptr)
                    for (auto type : notedEvents)
                        conversions[(size_t) type] = setEventConversion (display, type, noteEvent);

                // JUCE's requests for the focus without a time get one. (Its
                // function pointers are this module's own: the host's and
                // every other module's JUCE keep theirs.)
                if (x->xSetInputFocus != stampedSetInputFocus)
                {
                    unstampedSetInputFocus = x->xSetInputFocus;
                    x->xSetInputFocus = stampedSetInputFocus;
                }

                XSetWindowAttributes attributes {};
                attributes.event_mask = PropertyChangeMask;
                clock = x->xCreateWindow (display, x->xDefaultRootWindow (display), -1, -1, 1, 1, 0, 0,
                                          InputOnly, nullptr, CWEventMask, &attributes);
            }

            static constexpr int notedEvents[] = { ButtonPress, keyPressEvent, FocusIn, FocusOut, EnterNotify, LeaveNotify };

            // Asked by Xlib to convert each event of the noted types read on
            // JUCE's connection, whatever thread reads it: Xlib's own
            // conversion, and the event noted. (Nothing here calls Xlib:
            // Xlib holds the connection meanwhile.)
            static Bool noteEvent (::Display* d, XEvent* event, xEvent* wire)
            {
                auto* connection = getInstanceWithoutCreating();
                const auto type = (size_t) (wire->u.u.type & 0x7f);

                if (connection == nullptr || type >= connection->conversions.size() || connection->conversions[type] == nullptr)
                    return False;

                const auto converted = connection->conversions[type] (d, event, wire);

                if (converted != False)
                    connection->note (*event);

                return converted;
            }

            void note (const XEvent& event)
            {
                switch (event.type)
                {
                    case ButtonPress:
                        lastPress = event.xbutton.time;
                        lastInput = event.xbutton.time;
                        cancelFocusAnswer (event.xbutton.time);   // the user's next input is answered on its own
                        break;

                    case keyPressEvent:
                        lastInput = event.xkey.time;
                        cancelFocusAnswer (event.xkey.time);
                        break;

                    case LeaveNotify:
                    case EnterNotify:
                        noteCrossing (event.xcrossing);
                        break;

                    case FocusIn:
                    case FocusOut:
                        noteFocus (event.xfocus);
                        break;

                    default:
                        break;
                }
            }

            // From time on the user may have chosen another window: no move
            // after it is answered, and one noted before it is answered with
            // no later time.
            void cancelFocusAnswer (::Time time)
            {
                if (answerCancelledAt.load() == 0)
                    answerCancelledAt = time != 0 ? time : 1;

                answerArmed = false;
            }

            // The pointer's moves (not those a grab of the pointer makes):
            // out of the window that has the keys or out of the host's window
            // that holds it, or into the host's own part of that window (its
            // controls, not a window inside it): the user may choose another
            // window next.
            void noteCrossing (const XCrossingEvent& crossing)
            {
                if (crossing.mode != NotifyNormal)
                    return;

                const auto window = crossing.window;
                const bool watched = window != 0 && (window == answerOwn.load() || window == answerHolder.load());

                if (crossing.type == LeaveNotify)
                {
                    // Into a window inside it: still there.
                    if (crossing.detail == NotifyInferior)
                        return;

                    lastLeave = crossing.time;

                    if (watched)
                        cancelFocusAnswer (crossing.time);
                }
                else if (watched && window == answerHolder.load()
                          && crossing.detail != NotifyVirtual && crossing.detail != NotifyNonlinearVirtual)
                {
                    cancelFocusAnswer (crossing.time);
                }
            }

            // A move of the focus that concerns the window that has the keys
            // or the host's window that holds it: looked at once on the
            // message thread (where it went is asked there).
            void noteFocus (const XFocusChangeEvent& focus)
            {
                if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
                    return;

                if (focus.detail >= NotifyPointer || ! answerArmed.load())
                    return;

                if (focus.window != answerOwn.load() && focus.window != answerHolder.load())
                    return;

                answerArmed = false;
                juce::MessageManager::callAsync ([generation = answerGeneration.load()]
                {
                    if (auto* c = getInstanceWithoutCreating())
                        c->runFocusAnswer (generation);
                });
            }

            // The answer (to a move noted before any cancel) says whether it
            // is still waiting (the focus is in the plug-in's window, or in
            // its dialog that is going). Once cancelled it is the last.
            void runFocusAnswer (int generation)
            {
                if (generation != answerGeneration.load() || pendingAnswer == nullptr)
                    return;

                if (const auto cancelledAt = (::Time) answerCancelledAt.load(); cancelledAt != 0)
                {
                    auto answer = std::move (pendingAnswer);
                    endFocusAnswer();
                    answer (cancelledAt);
                    return;
                }

                // Waiting again before looking: a move that comes meanwhile
                // is looked at too.
                answerArmed = true;

                if (! pendingAnswer (0))
                    endFocusAnswer();
            }

            // JUCE's requests for the keyboard focus, on any connection it
            // opens: one without a time is stamped as the answer to the
            // user's last input, or with the server's time before the first
            // (and not made twice with the same time for the same window).
            static void stampedSetInputFocus (::Display* d, ::Window window, int revertTo, ::Time time)
            {
                auto* connection = getInstanceWithoutCreating();
                const auto send = unstampedSetInputFocus;

                if (send == nullptr)
                    return;

                if (connection == nullptr || d != connection->display)
                {
                    send (d, window, revertTo, time);
                    return;
                }

                if (time == CurrentTime)
                {
                    // Before the user's first input in the plug-in's windows
                    // (an overlay that takes the keyboard as the first editor
                    // opens): the server's time now.
                    time = connection->getLastInput() != 0 ? connection->timeForInputAnswer() : connection->now();

                    if (time == CurrentTime || connection->lastRequestWas (window, time))
                        return;
                }

                connection->lastRequestWindow = window;
                connection->lastRequestTime = time;
                send (d, window, revertTo, time);
            }

            using SetInputFocus = void (*) (::Display*, ::Window, int, ::Time);
            static inline SetInputFocus unstampedSetInputFocus = nullptr;

            ::Display* const display;
            SetEventConversion setEventConversion = nullptr;
            std::array<EventConversion, LASTEvent> conversions {};
            ::Window clock = 0;
            std::atomic<unsigned long> lastPress { 0 }, lastInput { 0 }, lastLeave { 0 };
            std::atomic<unsigned long> lastRequestWindow { 0 }, lastRequestTime { 0 };

            // The answer to the window manager's next move of the focus
            // (answerFocusMoveInHolder): the windows it concerns, as noted by
            // the conversions, and what runs on the message thread.
            std::atomic<unsigned long> answerOwn { 0 }, answerHolder { 0 }, answerDialog { 0 };
            std::atomic<bool> answerArmed { false };
            std::atomic<unsigned long> answerCancelledAt { 0 };
            std::atomic<int> answerGeneration { 0 };
            std::function<bool (unsigned long)> pendingAnswer;
        };

        JUCE_IMPLEMENT_SINGLETON (Connection)

        // Hands on, every few milliseconds while an editor is open, what a
        // round trip made outside JUCE's X11 callback left in Xlib's queue.
        // It goes with JUCE's other window-system objects.
        class QueuedEventsPump : public juce::DeletedAtShutdown,
                                 private juce::Timer
        {
        public:
            ~QueuedEventsPump() override   { stopTimer(); clearSingletonInstance(); }

            void hold()
            {
                if (holders++ == 0)
                    startTimer (queuedEventsCheckMs);
            }

            void release()
            {
                if (holders > 0 && --holders == 0)
                    stopTimer();
            }

            int checksMade() const noexcept   { return checks; }

            JUCE_DECLARE_SINGLETON (QueuedEventsPump, false)

        private:
            void timerCallback() override
            {
                ++checks;
                handOnQueuedEvents();
            }

            int holders = 0, checks = 0;
        };

        JUCE_IMPLEMENT_SINGLETON (QueuedEventsPump)
    }

    void keepXErrorsFromHost()
    {
        if (openDisplay() != nullptr)
            Connection::getInstance();
    }

    unsigned long lastPressTime()
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr ? connection->getLastPress() : 0;
    }

    unsigned long lastInputTime()
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr ? connection->getLastInput() : 0;
    }

    unsigned long timeForInputAnswer()
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr && connection->getDisplay() == displayIfOpen() ? connection->timeForInputAnswer() : 0;
    }

    bool lastFocusRequestWas (unsigned long window, unsigned long time)
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr && connection->lastRequestWas (window, time);
    }

    bool pointerLeftSince (unsigned long time)
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr && connection->pointerLeftSince (time);
    }

    void answerFocusMoveInHolder (unsigned long own, unsigned long holder, unsigned long dialog, std::function<bool (unsigned long)> answer)
    {
        auto* connection = Connection::getInstanceWithoutCreating();

        if (connection != nullptr && connection->getDisplay() == displayIfOpen() && connection->getDisplay() != nullptr)
            connection->answerFocusMoveInHolder ((::Window) own, (::Window) holder, (::Window) dialog, std::move (answer));
    }

    void setTransientFor (juce::Component& window, const juce::Component& owner)
    {
        auto* peer = window.getPeer();
        auto* display = displayIfOpen();
        const auto ownerTopLevel = (::Window) topLevelWindowOf (owner);

        if (peer == nullptr || display == nullptr || ownerTopLevel == 0)
            return;

        const auto value = (long) ownerTopLevel;
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        juce::X11Symbols::getInstance()->xChangeProperty (display, (::Window) peer->getNativeHandle(), XA_WM_TRANSIENT_FOR,
                                                          XA_WINDOW, 32, PropModeReplace,
                                                          reinterpret_cast<const unsigned char*> (&value), 1);
    }

    juce::Rectangle<int> screenAreaOf (const juce::Component& component)
    {
        auto* peer = component.getPeer();
        auto* display = displayIfOpen();

        if (peer == nullptr || display == nullptr)
            return component.getScreenBounds();

        auto* x = juce::X11Symbols::getInstance();
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        bool known = false;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            known = x->xTranslateCoordinates (display, (::Window) peer->getNativeHandle(), x->xDefaultRootWindow (display),
                                              0, 0, &rootX, &rootY, &child) != 0;
        }

        handOnQueuedEvents();

        if (! known)
            return component.getScreenBounds();

        const auto scale = peer->getPlatformScaleFactor();
        const auto origin = juce::Point<double> (rootX, rootY) / (scale > 0.0 ? scale : 1.0);
        return peer->getComponent().getLocalArea (&component, component.getLocalBounds())
                   + origin.roundToInt();
    }

    void forgetFocusAnswer()
    {
        if (auto* connection = Connection::getInstanceWithoutCreating())
            connection->endFocusAnswer();
    }

    unsigned long topLevelWindowOf (const juce::Component& component)
    {
        auto* peer = component.getPeer();
        auto* display = displayIfOpen();

        if (peer == nullptr || display == nullptr)
            return 0;

        auto* x = juce::X11Symbols::getInstance();
        const auto wmState = x->xInternAtom (display, "WM_STATE", True);
        auto window = (::Window) peer->getNativeHandle();
        ::Window result = 0;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;

            for (int depth = 0; depth < 64 && window != 0; ++depth)
            {
                // A window the window manager manages carries its state.
                if (wmState != None)
                {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;

                    if (x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType,
                                               &type, &format, &count, &after, &data) == Success)
                    {
                        if (data != nullptr)
                            x->xFree (data);

                        if (type != None)
                        {
                            result = window;
                            break;
                        }
                    }
                }

                ::Window root = 0, parent = 0;
                ::Window* children = nullptr;
                unsigned int count = 0;

                if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                    break;

                if (children != nullptr)
                    x->xFree (children);

                // Without a window manager: the root's child.
                if (parent == root || parent == 0)
                {
                    result = window;
                    break;
                }

                window = parent;
            }
        }

        handOnQueuedEvents();
        return result;
    }

    unsigned long serverTime()
    {
        auto* connection = Connection::getInstanceWithoutCreating();
        return connection != nullptr && connection->getDisplay() == displayIfOpen() ? connection->now() : 0;
    }

    void handOnQueuedEvents()
    {
        auto* display = displayIfOpen();

        if (display == nullptr)
            return;

        auto* symbols = juce::X11Symbols::getInstance();

        if (symbols->xEventsQueued (display, QueuedAlready) > 0)
            juce::MessageManager::callAsync ([fd = symbols->xConnectionNumber (display)]
                                             {
                                                 juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
                                             });
    }

    QueuedEventsCheck::QueuedEventsCheck()
    {
        if (openDisplay() == nullptr)
            return;

        QueuedEventsPump::getInstance()->hold();
        holding = true;
    }

    QueuedEventsCheck::~QueuedEventsCheck()
    {
        if (holding)
            if (auto* pump = QueuedEventsPump::getInstanceWithoutCreating())
                pump->release();
    }

    int QueuedEventsCheck::checksMade()
    {
        auto* pump = QueuedEventsPump::getInstanceWithoutCreating();
        return pump != nullptr ? pump->checksMade() : 0;
    }

    bool isOnScreen (const juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr || ! component.isShowing())
            return false;

        auto* display = displayIfOpen();

        if (display == nullptr)
            return false;

        XWindowAttributes attributes {};
        bool known = false;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            known = juce::X11Symbols::getInstance()->xGetWindowAttributes (display,
                                                                            (::Window) peer->getNativeHandle(),
                                                                            &attributes) != 0;
        }

        handOnQueuedEvents();

        // Viewable: mapped, and so is every window that holds it.
        return known && attributes.map_state == IsViewable;
    }
   #else
    QueuedEventsCheck::QueuedEventsCheck() {}
    QueuedEventsCheck::~QueuedEventsCheck() {}
    int QueuedEventsCheck::checksMade()   { return 0; }
    void keepXErrorsFromHost() {}
    unsigned long lastPressTime()   { return 0; }
    unsigned long lastInputTime()   { return 0; }
    unsigned long timeForInputAnswer()   { return 0; }
    bool lastFocusRequestWas (unsigned long, unsigned long)   { return false; }
    bool pointerLeftSince (unsigned long)   { return false; }
    void answerFocusMoveInHolder (unsigned long, unsigned long, unsigned long, std::function<bool (unsigned long)>) {}
    void forgetFocusAnswer() {}
    unsigned long topLevelWindowOf (const juce::Component&)   { return 0; }
    void setTransientFor (juce::Component&, const juce::Component&) {}
    juce::Rectangle<int> screenAreaOf (const juce::Component& component)   { return component.getScreenBounds(); }
    unsigned long serverTime()      { return 0; }
    void handOnQueuedEvents() {}

    bool isOnScreen (const juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr || ! component.isShowing())
            return false;

       #if JUCE_WINDOWS
        // Visible: it and every window that holds it.
        const auto window = (HWND) peer->getNativeHandle();
        return IsWindow (window) && IsWindowVisible (window) && ! IsIconic (GetAncestor (window, GA_ROOT));
       #else
        return ! peer->isMinimised();
       #endif
    }
   #endif
}
