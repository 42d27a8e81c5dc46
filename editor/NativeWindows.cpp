// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <X11/Xproto.h>
 #include <dlfcn.h>
 #include <atomic>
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

        // What this module sets on one connection JUCE opened, from the first
        // editor on: the conversions of its errors (kept from the host), the
        // note of its presses, and a window of its own that tells the
        // server's time. It goes with JUCE's other objects when JUCE shuts
        // down, before JUCE closes the connection; the next connection gets
        // one of its own.
        class Connection : public juce::DeletedAtShutdown
        {
        public:
            ~Connection() override
            {
                // The press conversion leads into this object: it goes first.
                if (display == displayIfOpen() && display != nullptr)
                {
                    juce::XWindowSystemUtilities::ScopedXLock xLock;

                    if (setEventConversion != nullptr && convertEvent != nullptr)
                        setEventConversion (display, ButtonPress, convertEvent);

                    if (clock != 0)
                        juce::X11Symbols::getInstance()->xDestroyWindow (display, clock);
                }

                clearSingletonInstance();
            }

            // Made once the connection is open (keepXErrorsFromHost).
            JUCE_DECLARE_SINGLETON (Connection, false)

            ::Display* getDisplay() const noexcept   { return display; }
            unsigned long getLastPress() const noexcept   { return lastPress.load(); }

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
                    convertEvent = setEventConversion (display, ButtonPress, notePress);

                XSetWindowAttributes attributes {};
                attributes.event_mask = PropertyChangeMask;
                clock = x->xCreateWindow (display, x->xDefaultRootWindow (display), -1, -1, 1, 1, 0, 0,
                                          InputOnly, nullptr, CWEventMask, &attributes);
            }

            // Asked by Xlib to convert each press read on JUCE's connection,
            // whatever thread reads it: Xlib's own conversion, and the press's
            // time noted.
            static Bool notePress (::Display* d, XEvent* event, xEvent* wire)
            {
                auto* connection = getInstanceWithoutCreating();

                if (connection == nullptr || connection->convertEvent == nullptr)
                    return False;

                const auto converted = connection->convertEvent (d, event, wire);

                if (converted != False && event->type == ButtonPress)
                    connection->lastPress = event->xbutton.time;

                return converted;
            }

            ::Display* const display;
            SetEventConversion setEventConversion = nullptr;
            EventConversion convertEvent = nullptr;
            ::Window clock = 0;
            std::atomic<unsigned long> lastPress { 0 };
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
