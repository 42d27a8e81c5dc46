// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "synth/NativeWindows.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace NativeWindows
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        // The process's X error handler while an editor of this module has
        // been open: errors of JUCE's own connection end here, every other
        // goes to the handler installed before. It goes with JUCE's other
        // window-system objects, handing the errors back to the handler
        // before it when it is still the one installed.
        class XErrorGuard : public juce::DeletedAtShutdown
        {
        public:
            XErrorGuard()
            {
                hostHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (onError);
            }

            ~XErrorGuard() override
            {
                auto* symbols = juce::X11Symbols::getInstance();
                const auto current = symbols->xSetErrorHandler (hostHandler);

                // Installed after this one: that handler stays.
                if (current != onError)
                    symbols->xSetErrorHandler (current);

                clearSingletonInstance();
            }

            JUCE_DECLARE_SINGLETON (XErrorGuard, false)

        private:
            static int onError (::Display* display, XErrorEvent* event)
            {
                auto* guard = getInstanceWithoutCreating();

                if (guard == nullptr || isOwnDisplay (display))
                    return 0;

                return guard->hostHandler != nullptr ? guard->hostHandler (display, event) : 0;
            }

            static bool isOwnDisplay (::Display* display)
            {
                auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
                return windowSystem != nullptr && display != nullptr && windowSystem->getDisplay() == display;
            }

            XErrorHandler hostHandler = nullptr;
        };

        JUCE_IMPLEMENT_SINGLETON (XErrorGuard)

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

        // Hands on, every few milliseconds, what a query made outside JUCE's
        // X11 callback (the tooltip's pointer queries, say) left in Xlib's
        // queue. It goes with JUCE's other window-system objects.
        class QueuedEventsPump : public juce::DeletedAtShutdown,
                                 private juce::Timer
        {
        public:
            QueuedEventsPump()             { startTimer (queuedEventsCheckMs); }
            ~QueuedEventsPump() override   { stopTimer(); clearSingletonInstance(); }

            JUCE_DECLARE_SINGLETON (QueuedEventsPump, false)

        private:
            void timerCallback() override  { handOnQueuedEvents(); }
        };

        JUCE_IMPLEMENT_SINGLETON (QueuedEventsPump)

        // Without a display there is nothing to look after (and no X library loaded).
        bool hasDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstance();
            return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
        }
    }

    void keepEventsFlowing()
    {
        if (hasDisplay())
            QueuedEventsPump::getInstance();
    }

    void keepXErrorsFromHost()
    {
        if (hasDisplay())
            XErrorGuard::getInstance();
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

    void keepEventsFlowing() {}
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

    void keepEventsFlowing() {}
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
