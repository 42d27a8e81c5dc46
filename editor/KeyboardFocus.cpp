// On X11, JUCE's X11 declarations (its window system and the libX11 functions
// it loaded); other platforms have none.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/KeyboardFocus.h"
#include "editor/NativeWindows.h"
#include <algorithm>
#include <memory>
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

        // The window system's focus for component's window, stamped with
        // time: the server takes the request unless the focus changed later
        // than time. (JUCE may have asked with the same time already, as
        // the window was pressed: that request stands.) JUCE's focus follows
        // when the window has it.
        void takeAt (::Display* display, juce::ComponentPeer& peer, juce::Component& component, ::Time time)
        {
            const auto window = (::Window) peer.getNativeHandle();

            if (! NativeWindows::lastFocusRequestWas (window, time))
            {
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                juce::X11Symbols::getInstance()->xSetInputFocus (display, window, RevertToParent, time);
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

        enum class FocusIs { nowhere, inOwn, inDialog, inHolder, elsewhere };

        // Where the window system's focus is: nowhere (none, the root), in
        // own (or a window inside it), in dialog, on holder or in another
        // window inside it, or elsewhere.
        FocusIs whereIsTheFocus (::Display* display, ::Window own, ::Window holder, ::Window dialog)
        {
            auto where = FocusIs::nowhere;

            {
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                auto* x = juce::X11Symbols::getInstance();
                ::Window focused = 0;
                int revertTo = 0;
                x->xGetInputFocus (display, &focused, &revertTo);

                if (focused != None && focused != PointerRoot && focused != x->xDefaultRootWindow (display))
                {
                    const auto path = pathToRoot (display, focused);
                    const auto holds = [&path] (::Window w) { return w != 0 && std::find (path.begin(), path.end(), w) != path.end(); };

                    where = holds (own) ? FocusIs::inOwn
                          : holds (dialog) ? FocusIs::inDialog
                          : holds (holder) ? FocusIs::inHolder
                          : FocusIs::elsewhere;
                }
            }

            NativeWindows::handOnQueuedEvents();
            return where;
        }

        // The answer to a move of the focus from component's window into the
        // host's window that holds it, made after the plug-in gave the keys,
        // in answer to the same press or to a dialog's end: a window manager's
        // move (onto the host's window), or the host toolkit's answer to it
        // (into a window of its own there, with the window manager's time,
        // which may be the very millisecond of the plug-in's answer to the
        // first). Each is answered once (answersLeft counts them): the keys
        // again, stamped with the server's time now, later than the move.
        // Only while the focus is there: any other window has it by a choice
        // made later, and none later than latest (0 for none: from latest
        // on the user may have chosen another window). True to wait for the
        // next move: the focus is still in component's window, in dialog or
        // nowhere (nothing to answer yet), or the toolkit's answer may follow.
        bool answerMoveInHolder (juce::Component& component, ::Window dialog, int& answersLeft, ::Time latest)
        {
            auto* peer = component.getPeer();
            auto* display = displayIfOpen();

            if (peer == nullptr || display == nullptr || ! component.isShowing())
                return false;

            const auto own = (::Window) peer->getNativeHandle();
            const auto holder = (::Window) NativeWindows::topLevelWindowOf (component);

            if (holder == 0 || holder == own)
                return false;

            switch (whereIsTheFocus (display, own, holder, dialog))
            {
                // Nothing to answer yet (nowhere: the window that had the
                // focus went, and the window manager has not moved it yet).
                case FocusIs::nowhere:
                case FocusIs::inOwn:
                case FocusIs::inDialog:
                    return true;

                case FocusIs::inHolder:
                    if (answersLeft <= 0)
                        return false;

                    --answersLeft;

                    if (auto now = (::Time) NativeWindows::serverTime(); now != 0)
                    {
                        // No later than a moment since which the user may
                        // have chosen another window (the pointer left).
                        if (latest != 0 && (juce::int32) (now - latest) > 0)
                            now = latest;

                        takeAt (display, *peer, component, now);
                    }

                    return answersLeft > 0;

                case FocusIs::elsewhere:
                    break;
            }

            return false;
        }

        // The answer to the moves of the focus into the host's window that
        // holds component's (dialog: the plug-in's dialog that is going).
        std::function<bool (unsigned long)> answerToMovesInHolder (juce::Component& component, ::Window dialog)
        {
            return [safeComponent = juce::Component::SafePointer<juce::Component> (&component), dialog,
                    answersLeft = std::make_shared<int> (2)] (unsigned long latest)
            {
                auto* c = safeComponent.getComponent();
                return c != nullptr && answerMoveInHolder (*c, dialog, *answersLeft, (::Time) latest);
            };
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
            // One request for the press (JUCE's, as the window was pressed,
            // carries the same time): a millisecond after it.
            const auto own = (::Window) peer->getNativeHandle();
            const auto time = NativeWindows::lastFocusRequestWas (own, pressed) ? pressed
                                                                               : (::Time) NativeWindows::timeForInputAnswer();

            if (time != 0)
            {
                // The moves of the focus that answer the same press after
                // this request are heard from here on.
                const auto answer = answerToMovesInHolder (component, 0);
                NativeWindows::answerFocusMoveInHolder (own, NativeWindows::topLevelWindowOf (component), 0, answer);
                takeAt (display, *peer, component, time);

                if (peer->isFocused())
                    return;

                // Refused: the answers to the same press came first (a
                // window manager that sets the focus without a time puts it
                // on the host's window, and the host's toolkit takes it with
                // a time after the press), or the user chose another window
                // since, which takes the pointer out of this one first.
                if (NativeWindows::pointerLeftSince (pressed) || ! answer (0))
                    NativeWindows::forgetFocusAnswer();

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
            // window went, if it went first.
            if (const auto now = (::Time) NativeWindows::serverTime(); now != 0)
            {
                // A window manager that gives the focus back to the host's
                // window that the dialog belonged to does so once the
                // dialog's window has gone, after this.
                const auto dialog = dialogPeer != nullptr ? (::Window) dialogPeer->getNativeHandle() : 0;
                NativeWindows::answerFocusMoveInHolder (own, NativeWindows::topLevelWindowOf (component), dialog,
                                                        answerToMovesInHolder (component, dialog));
                takeAt (display, *peer, component, now);
                return;
            }
        }
       #endif

        give (component);
    }
}
