// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/KeyboardFocus.h"
#include "editor/NativeWindows.h"
#include <vector>

namespace KeyboardFocus
{
    namespace
    {
       #if JUCE_LINUX || JUCE_BSD
        ::Display* displayIfOpen()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        // True when a is later than b on the server's clock (which wraps).
        bool isLater (::Time a, ::Time b)   { return (juce::int32) (a - b) > 0; }

        // The server's time once it is later than time: a request stamped
        // with a time the server has not reached yet is ignored. (It passes
        // a millisecond at most.)
        ::Time serverTimeAfter (::Time time)
        {
            auto now = (::Time) NativeWindows::serverTime();

            for (int tries = 0; tries < 5 && now != 0 && ! isLater (now, time); ++tries)
            {
                juce::Thread::sleep (1);
                now = (::Time) NativeWindows::serverTime();
            }

            return now;
        }

        // The window system's focus for component's window, stamped with
        // time: the server takes the request unless the focus changed later
        // than time. JUCE's focus follows when it did.
        void takeAt (::Display* display, juce::ComponentPeer& peer, juce::Component& component, ::Time time)
        {
            {
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                juce::X11Symbols::getInstance()->xSetInputFocus (display, (::Window) peer.getNativeHandle(),
                                                                 RevertToParent, time);
            }

            // JUCE takes no component's focus without its window's. (isFocused
            // asks the server, which has taken or refused the request by then.)
            if (peer.isFocused() && ! component.hasKeyboardFocus (false))
                component.grabKeyboardFocus();

            NativeWindows::handOnQueuedEvents();
        }

        // window and each window that holds it, up to the top-level one
        // (the root's child); empty when a window went meanwhile.
        std::vector<::Window> pathToRoot (::Display* display, ::Window window)
        {
            auto* x = juce::X11Symbols::getInstance();
            std::vector<::Window> path;

            for (int depth = 0; depth < 64; ++depth)
            {
                ::Window root = 0, parent = 0;
                ::Window* children = nullptr;
                unsigned int count = 0;

                if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
                    return {};

                if (children != nullptr)
                    x->xFree (children);

                path.push_back (window);

                if (parent == root || parent == 0)
                    return path;

                window = parent;
            }

            return {};
        }

        bool isOnTheScreen (::Display* display, ::Window topLevel)
        {
            auto* x = juce::X11Symbols::getInstance();
            XWindowAttributes window {}, root {};

            if (x->xGetWindowAttributes (display, topLevel, &window) == 0
                 || x->xGetWindowAttributes (display, window.root, &root) == 0)
                return true;

            return window.x + window.width > 0 && window.y + window.height > 0
                    && window.x < root.width && window.y < root.height;
        }

        // Whether the window system's focus is nowhere (none, the root, a
        // window manager's own window off the screen) or in the top-level
        // window that holds own or dialog (0 for none).
        bool focusIsNowhereOrWith (::Display* display, ::Window own, ::Window dialog)
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            auto* x = juce::X11Symbols::getInstance();

            ::Window focused = 0;
            int revertTo = 0;
            x->xGetInputFocus (display, &focused, &revertTo);

            if (focused == None || focused == PointerRoot || focused == x->xDefaultRootWindow (display))
                return true;

            const auto focusedPath = pathToRoot (display, focused);

            if (focusedPath.empty())
                return false;

            for (auto window : { own, dialog })
            {
                const auto path = window != 0 ? pathToRoot (display, window) : std::vector<::Window>();

                if (! path.empty() && path.back() == focusedPath.back())
                    return true;
            }

            return ! isOnTheScreen (display, focusedPath.back());
        }
       #endif
    }

    void give (juce::Component& component)
    {
        if (! component.isShowing())
            return;

        if (! component.hasKeyboardFocus (false))
        {
            component.grabKeyboardFocus();
            NativeWindows::handOnQueuedEvents();
            return;
        }

        // JUCE still counts it as focused while the window system's focus
        // went elsewhere: bring that back.
        if (auto* peer = component.getPeer())
        {
            const bool windowFocused = peer->isFocused();
            NativeWindows::handOnQueuedEvents();

            if (! windowFocused)
                peer->grabFocus();
        }
    }

    void giveForPress (juce::Component& component)
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* peer = component.getPeer();
        auto* display = displayIfOpen();
        const auto pressed = (::Time) NativeWindows::lastPressTime();

        if (! component.isShowing() || peer == nullptr)
            return;

        if (display != nullptr && pressed != 0)
        {
            // The press's own answers carry its time; a request a
            // millisecond later is refused after a later choice of the user's.
            if (isLater (serverTimeAfter (pressed), pressed))
            {
                takeAt (display, *peer, component, pressed + 1);
                return;
            }
        }
       #endif

        give (component);
    }

    void giveBackAfterDialog (juce::Component& component, [[maybe_unused]] const juce::Component* dialogWindow)
    {
        if (! component.isShowing())
            return;

       #if JUCE_LINUX || JUCE_BSD
        auto* peer = component.getPeer();
        auto* display = displayIfOpen();

        if (peer != nullptr && display != nullptr)
        {
            const auto own = (::Window) peer->getNativeHandle();
            auto* dialogPeer = dialogWindow != nullptr ? dialogWindow->getPeer() : nullptr;
            const bool free = focusIsNowhereOrWith (display, own, dialogPeer != nullptr ? (::Window) dialogPeer->getNativeHandle() : 0);
            NativeWindows::handOnQueuedEvents();

            if (! free)
                return;

            // Later than whatever the window manager did as the dialog's
            // window went, if it went first (the host's toolkit answers the
            // window manager with its time).
            const auto now = serverTimeAfter ((::Time) NativeWindows::serverTime());

            if (now != 0)
            {
                takeAt (display, *peer, component, now);
                return;
            }
        }
       #endif

        give (component);
    }
}
