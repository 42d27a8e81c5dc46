// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "synth/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <X11/Xproto.h>
 #include <dlfcn.h>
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

        // A round trip of ours (a query and its reply) reads every event that
        // had arrived into Xlib's queue, where the connection's descriptor no
        // longer tells of them: a host's loop would leave them there until the
        // next event came. JUCE's X11 callback is asked to take them now.
        void handOnQueuedEvents()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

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

        // Without a display there is nothing to look after (and no X library loaded).
        ::Display* getDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstance();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }
    }

    QueuedEventsCheck::QueuedEventsCheck()
    {
        if (getDisplay() == nullptr)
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
        auto* display = getDisplay();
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

        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

        if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
            return false;

        // A window destroyed with the host's is answered with an error here.
        keepXErrorsFromHost();

        XWindowAttributes attributes {};
        bool known = false;

        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            known = juce::X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(),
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
        // Looks after the keyboard for a moment once a dialog has closed,
        // then deletes itself (or goes with JUCE's other objects when JUCE
        // shuts down first).
        class KeyboardReturn : public juce::DeletedAtShutdown,
                               private juce::Timer
        {
        public:
            explicit KeyboardReturn (juce::Component& c)
                : component (&c), end (juce::Time::getMillisecondCounter() + (juce::uint32) keyboardReturnMs)
            {
                giveKeyboardFocus (c);
                startTimer (40);
            }

        private:
            void timerCallback() override
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                const bool movedOn = focused != nullptr && focused != component.getComponent();

                if (component == nullptr || movedOn || juce::Time::getMillisecondCounter() >= end)
                {
                    delete this;
                    return;
                }

                giveKeyboardFocus (*component);
            }

            juce::Component::SafePointer<juce::Component> component;
            const juce::uint32 end;
        };
    }

    void returnKeyboardFocus (juce::Component& component)
    {
        if (component.isShowing())
            new KeyboardReturn (component);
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
