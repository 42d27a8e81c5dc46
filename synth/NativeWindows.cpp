// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "synth/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <X11/Xproto.h>
 #include <dlfcn.h>
#endif

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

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

        // Xlib's XESetWireToError, from the X library JUCE loaded (the module
        // links none of its own); it stays loaded while JUCE's connection is open.
        SetErrorConversion findSetErrorConversion()
        {
            Dl_info info {};

            if (dladdr (reinterpret_cast<void*> (juce::X11Symbols::getInstance()->xCloseDisplay), &info) == 0
                 || info.dli_fname == nullptr)
                return nullptr;

            auto* library = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);

            if (library == nullptr)
                return nullptr;

            auto* function = reinterpret_cast<SetErrorConversion> (dlsym (library, "XESetWireToError"));
            dlclose (library);
            return function;
        }

        // JUCE's X connection when it has one open (none is opened here).
        ::Display* displayIfOpen()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        // A round trip of ours (a query and its reply) reads every event that
        // had arrived into Xlib's queue, where the connection's descriptor no
        // longer tells of them: a host's loop would leave them there until the
        // next event came. JUCE's X11 callback is asked to take them now.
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

        // Hands on, every few milliseconds while an editor is open, what a
        // query made outside JUCE's X11 callback left in Xlib's queue. It
        // goes with JUCE's other window-system objects.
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

        // JUCE's X connection, opened if it is not yet. Without a display
        // there is nothing to look after (and no X library loaded).
        ::Display* openDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstance();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }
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

    void keepXErrorsFromHost()
    {
        auto* display = openDisplay();
        const auto setErrorConversion = display != nullptr ? findSetErrorConversion() : nullptr;

        if (setErrorConversion == nullptr)
            return;

        // Each error code (1 to 255) has a conversion of its own.
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        for (int code = 1; code < 256; ++code)
            setErrorConversion (display, code, takeError);
    }

    bool isOnScreen (const juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr || ! component.isShowing())
            return false;

        auto* display = displayIfOpen();

        if (display == nullptr)
            return false;

        // A window destroyed with the host's is answered with an error here.
        keepXErrorsFromHost();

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
   #elif JUCE_WINDOWS
    namespace { void handOnQueuedEvents() {} }

    QueuedEventsCheck::QueuedEventsCheck() {}
    QueuedEventsCheck::~QueuedEventsCheck() {}
    int QueuedEventsCheck::checksMade()   { return 0; }
    void keepXErrorsFromHost() {}

    bool isOnScreen (const juce::Component& component)
    {
        auto* peer = component.getPeer();

        if (peer == nullptr || ! component.isShowing())
            return false;

        // Visible: it and every window that holds it.
        const auto window = (HWND) peer->getNativeHandle();
        return IsWindow (window) && IsWindowVisible (window) && ! IsIconic (GetAncestor (window, GA_ROOT));
    }
   #else
    namespace { void handOnQueuedEvents() {} }

    QueuedEventsCheck::QueuedEventsCheck() {}
    QueuedEventsCheck::~QueuedEventsCheck() {}
    int QueuedEventsCheck::checksMade()   { return 0; }
    void keepXErrorsFromHost() {}

    bool isOnScreen (const juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer != nullptr && component.isShowing() && ! peer->isMinimised();
    }
   #endif

    namespace
    {
        // Where the keyboard is, for a component that a closed dialog gives
        // it back to.
        enum class KeysAre
        {
            here,     // with the component, in its window
            free,     // nowhere, or where the window manager put them
            taken,    // in a window someone chose
            unsure    // in another window of the plug-in, in one that tells nothing of its user,
                      // or in one that was going: left there, looked at again
        };

       #if JUCE_LINUX || JUCE_BSD
        // As a dialog's window goes, the window manager gives the focus to a
        // window of its own choice: none (or a window of its own off the
        // screen), the host's window that holds the editor, or another window
        // of the host. After a click in the editor, the window manager and
        // the host's toolkit set the focus on the host's window that holds
        // the editor in answer to it. A window the user chose has had a press
        // of a key or a button since the look began, and toolkits note each
        // press on their top-level window as its user's last time (EWMH's
        // _NET_WM_USER_TIME); the window manager's and the toolkit's moves
        // leave that time as it was. A window whose toolkit notes no presses
        // (or the frame of a window that went) keeps the keys while the look
        // goes on, unless it holds the editor.
        class KeysLook
        {
        public:
            KeysLook()
            {
                if (auto* display = displayIfOpen())
                {
                    juce::XWindowSystemUtilities::ScopedXLock xLock;
                    auto* x = juce::X11Symbols::getInstance();
                    userTime = juce::XWindowSystem::getInstance()->getAtoms().userTime;
                    userTimeWindow = x->xInternAtom (display, "_NET_WM_USER_TIME_WINDOW", True);
                    lookBegan = serverTime (display);
                }

                handOnQueuedEvents();
            }

            KeysAre where (const juce::Component& component) const
            {
                auto* peer = component.getPeer();
                auto* display = displayIfOpen();

                if (peer == nullptr || display == nullptr)
                    return KeysAre::taken;

                // A window that goes while it is looked at is answered with an error here.
                keepXErrorsFromHost();

                const auto result = [&]
                {
                    juce::XWindowSystemUtilities::ScopedXLock xLock;
                    auto* x = juce::X11Symbols::getInstance();
                    const auto root = x->xDefaultRootWindow (display);

                    ::Window focused = 0;
                    int revertTo = 0;
                    x->xGetInputFocus (display, &focused, &revertTo);

                    if (focused == None || focused == PointerRoot || focused == root)
                        return KeysAre::free;

                    const auto own = (::Window) peer->getNativeHandle();
                    std::vector<::Window> focusedPath, ownPath;

                    if (! pathToRoot (display, focused, focusedPath) || ! pathToRoot (display, own, ownPath))
                        return KeysAre::unsure;

                    // A window nobody can see: where window managers put the
                    // focus when they give it to no window (openbox's and
                    // mutter's lie off the screen).
                    if (! isOnTheScreen (display, focusedPath.back()))
                        return KeysAre::free;

                    const auto holds = [&] (::Window w) { return std::find (focusedPath.begin(), focusedPath.end(), w) != focusedPath.end(); };

                    if (holds (own))
                        return component.hasKeyboardFocus (false) ? KeysAre::here : KeysAre::free;

                    // Another window of the plug-in (its librarian, say).
                    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                        if (auto* other = juce::ComponentPeer::getPeer (i))
                            if (holds ((::Window) other->getNativeHandle()))
                                return KeysAre::unsure;

                    const auto presses = pressesIn (display, focusedPath);

                    if (presses.pressed && (juce::int32) (presses.last - lookBegan) >= 0)
                        return KeysAre::taken;

                    const bool holdsEditor = focusedPath.back() == ownPath.back();
                    return holdsEditor || presses.noted ? KeysAre::free : KeysAre::unsure;
                }();

                handOnQueuedEvents();
                return result;
            }

        private:
            // The server's time now: a property changed on a window of our
            // own comes back stamped with it (0 when it does not).
            static ::Time serverTime (::Display* display)
            {
                auto* x = juce::X11Symbols::getInstance();
                XSetWindowAttributes attributes {};
                attributes.event_mask = PropertyChangeMask;
                const auto window = x->xCreateWindow (display, x->xDefaultRootWindow (display), -1, -1, 1, 1, 0, 0,
                                                      InputOnly, nullptr, CWEventMask, &attributes);
                x->xChangeProperty (display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
                x->xSync (display, False);

                XEvent event {};
                const bool stamped = x->xCheckWindowEvent (display, window, PropertyChangeMask, &event);
                x->xDestroyWindow (display, window);
                return stamped ? event.xproperty.time : 0;
            }

            // window and each window that holds it, up to the top-level one
            // (the root's child); false when a window went meanwhile.
            static bool pathToRoot (::Display* display, ::Window window, std::vector<::Window>& path)
            {
                auto* x = juce::X11Symbols::getInstance();

                for (int depth = 0; depth < 64; ++depth)
                {
                    ::Window root = 0, parent = 0;
                    ::Window* children = nullptr;
                    unsigned int count = 0;

                    if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                        return false;

                    if (children != nullptr)
                        x->xFree (children);

                    path.push_back (window);

                    if (parent == root || parent == 0)
                        return true;

                    window = parent;
                }

                return false;
            }

            static bool isOnTheScreen (::Display* display, ::Window topLevel)
            {
                auto* x = juce::X11Symbols::getInstance();
                XWindowAttributes window {}, root {};

                if (x->xGetWindowAttributes (display, topLevel, &window) == 0
                     || x->xGetWindowAttributes (display, window.root, &root) == 0)
                    return true;

                return window.x + window.width > 0 && window.y + window.height > 0
                        && window.x < root.width && window.y < root.height;
            }

            // What the toolkit of the windows of path notes of its user's
            // presses: on each window itself or on the window it names for
            // them. A toolkit that names such a window notes every press,
            // though it may have noted none yet.
            struct Presses
            {
                bool noted = false, pressed = false;
                ::Time last = 0;
            };

            Presses pressesIn (::Display* display, const std::vector<::Window>& path) const
            {
                Presses presses;

                const auto read = [&] (::Window window, Atom property, Atom type, ::Time& value)
                {
                    juce::XWindowSystemUtilities::GetXProperty prop (display, window, property, 0, 1, false, type);

                    if (! prop.success || prop.data == nullptr || prop.numItems < 1 || prop.actualFormat != 32)
                        return false;

                    unsigned long item = 0;
                    std::memcpy (&item, prop.data, sizeof (item));
                    value = (::Time) item;
                    return true;
                };

                const auto note = [&] (::Window window)
                {
                    ::Time time = 0;

                    if (userTime == None || ! read (window, userTime, XA_CARDINAL, time))
                        return;

                    if (! presses.pressed || (juce::int32) (time - presses.last) > 0)
                        presses.last = time;

                    presses.noted = presses.pressed = true;
                };

                for (auto window : path)
                {
                    note (window);

                    ::Time named = 0;

                    if (userTimeWindow != None && read (window, userTimeWindow, XA_WINDOW, named) && named != 0)
                    {
                        presses.noted = true;
                        note ((::Window) named);
                    }
                }

                return presses;
            }

            Atom userTime = None, userTimeWindow = None;
            ::Time lookBegan = 0;
        };
       #elif JUCE_WINDOWS
        // As a dialog's window goes, Windows activates a window of its own
        // choice, mostly the one that holds the editor. A control of the host
        // that has the keys, or another application, was chosen by the user.
        class KeysLook
        {
        public:
            KeysAre where (const juce::Component& component) const
            {
                auto* peer = component.getPeer();

                if (peer == nullptr)
                    return KeysAre::taken;

                const auto own = (HWND) peer->getNativeHandle();
                const auto holds = [] (HWND outer, HWND inner) { return outer == inner || IsChild (outer, inner); };
                const auto foreground = GetForegroundWindow();

                if (foreground == nullptr)
                    return KeysAre::free;

                DWORD process = 0;
                GetWindowThreadProcessId (foreground, &process);

                if (process != GetCurrentProcessId())
                    return KeysAre::taken;

                const auto focused = GetFocus();   // the keys of this thread's windows

                if (focused != nullptr && holds (own, focused))
                    return component.hasKeyboardFocus (false) ? KeysAre::here : KeysAre::free;

                for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                    if (auto* other = juce::ComponentPeer::getPeer (i))
                        if (focused != nullptr && holds ((HWND) other->getNativeHandle(), focused))
                            return KeysAre::unsure;

                const auto holdingEditor = GetAncestor (own, GA_ROOT);
                return foreground == holdingEditor && (focused == nullptr || focused == holdingEditor) ? KeysAre::free
                                                                                                      : KeysAre::taken;
            }
        };
       #else
        class KeysLook
        {
        public:
            KeysAre where (const juce::Component& component) const
            {
                return component.hasKeyboardFocus (false) ? KeysAre::here : KeysAre::free;
            }
        };
       #endif

        // Once a dialog has closed: gives the keyboard back to a component,
        // unless someone has it already; after a click: gives it the keyboard.
        // Then answers the window manager's (and the host toolkit's) moves
        // for keyboardReturnMs. One look at a time, the latest dialog's or
        // click's: a new one takes the place of the one before. It goes with
        // JUCE's other objects when JUCE shuts down.
        class KeyboardReturn : public juce::DeletedAtShutdown,
                               private juce::Timer
        {
        public:
            ~KeyboardReturn() override   { clearSingletonInstance(); }

            static void start (juce::Component& c)
            {
                getInstance()->watch (c);
            }

            static void startAfterClick (juce::Component& c)
            {
                giveKeyboardFocus (c);
                getInstance()->watch (c);
            }

            JUCE_DECLARE_SINGLETON (KeyboardReturn, false)

        private:
            KeyboardReturn() = default;

            void watch (juce::Component& c)
            {
                component = &c;
                focusedAsTheDialogWent = juce::Component::getCurrentlyFocusedComponent();
                end = juce::Time::getMillisecondCounter() + (juce::uint32) keyboardReturnMs;
                keys.emplace();

                if (giveBack())
                    startTimer (40);
                else
                    stop();
            }

            void stop()
            {
                stopTimer();
                component = nullptr;
                focusedAsTheDialogWent = nullptr;
            }

            // False once the keys are someone else's.
            bool giveBack()
            {
                if (component == nullptr || ! component->isShowing())
                    return false;

                switch (keys->where (*component))
                {
                    case KeysAre::taken:   return false;
                    case KeysAre::free:    giveKeyboardFocus (*component); return true;
                    case KeysAre::here:
                    case KeysAre::unsure:  return true;
                }

                return false;
            }

            void timerCallback() override
            {
                // Another component of the plug-in took the keys meanwhile.
                // (Whatever JUCE counted as focused as the dialog went was not
                // chosen: the user was in the dialog. After a click it is the
                // component itself.)
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                const bool movedOn = focused != nullptr && focused != component.getComponent()
                                      && focused != focusedAsTheDialogWent.getComponent();

                if (movedOn || juce::Time::getMillisecondCounter() >= end || ! giveBack())
                    stop();
            }

            juce::Component::SafePointer<juce::Component> component, focusedAsTheDialogWent;
            juce::uint32 end = 0;
            std::optional<KeysLook> keys;   // the current look
        };

        JUCE_IMPLEMENT_SINGLETON (KeyboardReturn)
    }

    void returnKeyboardFocus (juce::Component& component)
    {
        if (component.isShowing())
            KeyboardReturn::start (component);
    }

    void giveKeyboardFocusOnClick (juce::Component& component)
    {
       #if JUCE_LINUX || JUCE_BSD
        if (component.isShowing())
            KeyboardReturn::startAfterClick (component);
       #else
        giveKeyboardFocus (component);
       #endif
    }

    void giveKeyboardFocus (juce::Component& component)
    {
        if (! component.isShowing())
            return;

        if (! component.hasKeyboardFocus (false))
        {
            component.grabKeyboardFocus();
            return;
        }

        // JUCE still counts it as focused while the window system's focus
        // went elsewhere: bring that back.
        if (auto* peer = component.getPeer())
        {
            const bool windowFocused = peer->isFocused();
            handOnQueuedEvents();

            if (! windowFocused)
                peer->grabFocus();
        }
    }
}
