#pragma once

#include "RawVst3Host.h"
#include <juce_graphics/juce_graphics.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <poll.h>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The plug-in's view in a host that is not built on JUCE, as Linux hosts hold
// it: an X window of the host's own that the view is attached to, the host's
// run loop, which the plug-in's message loop runs in (the file descriptors it
// registers are polled here and handed back to it), and the host's answer to
// the view's resizeView. The host gives its window sizes of its own with
// onSize and never calls checkSizeConstraint.
namespace raw_vst3
{
    // An X window of the host's own, on the display in $DISPLAY, with its
    // own connection to it (RawVst3Window.cpp; the X headers stay there).
    class HostWindow
    {
    public:
        HostWindow();
        ~HostWindow();

        bool usable() const noexcept            { return display != nullptr; }
        unsigned long id() const noexcept       { return window; }

        void map();
        void resize (int width, int height);
        juce::Point<int> getSize() const;

        // The plug-in's window inside it (its first child), and whether it is mapped.
        juce::Rectangle<int> getChildBounds (bool& mapped) const;

        // What the window shows, the plug-in's window inside it included, as
        // far as it lies on the screen (the window is at the screen's top left).
        juce::Image capture() const;

    private:
        void* display = nullptr;
        unsigned long window = 0;

        JUCE_DECLARE_NON_COPYABLE (HostWindow)
    };

   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

    // The host's run loop, offered to the view through its frame: what the
    // plug-in registers is polled and called back on the thread that runs it.
    class RunLoop : public Linux::IRunLoop
    {
    public:
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            handlers.push_back ({ handler, fd });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                            [handler] (const Handler& h) { return h.handler == handler; }),
                            handlers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            timers.push_back ({ handler, (int) ms, now() + (double) ms });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            timers.erase (std::remove_if (timers.begin(), timers.end(),
                                          [handler] (const Timer& t) { return t.handler == handler; }),
                          timers.end());
            return kResultTrue;
        }

        // The descriptors it waits on, for a host that waits on several loops at once.
        void addDescriptorsTo (std::vector<pollfd>& fds) const
        {
            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });
        }

        // Waits up to timeoutMs for a registered descriptor, calls back those
        // that are ready and the timers that are due. True when any was.
        bool runOnce (int timeoutMs)
        {
            std::vector<pollfd> fds;
            addDescriptorsTo (fds);
            bool any = false;

            if (poll (fds.data(), (nfds_t) fds.size(), timeoutMs) > 0)
                for (const auto& f : fds)
                    if ((f.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                        any = serve (f.fd) || any;

            return runDueTimers() || any;
        }

        // Calls back every handler still registered for a descriptor that is ready.
        bool serve (int fd)
        {
            bool any = false;

            for (const auto& h : std::vector<Handler> (handlers))
                if (h.fd == fd && isRegistered (h))
                {
                    h.handler->onFDIsSet (fd);
                    any = true;
                }

            return any;
        }

        bool runDueTimers()
        {
            bool any = false;

            for (const auto& t : std::vector<Timer> (timers))
                if (now() >= t.next)
                {
                    for (auto& registered : timers)
                        if (registered.handler == t.handler)
                            registered.next = now() + (double) registered.intervalMs;

                    t.handler->onTimer();
                    any = true;
                }

            return any;
        }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override   { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

    private:
        struct Handler { Linux::IEventHandler* handler; int fd; };
        struct Timer { Linux::ITimerHandler* handler; int intervalMs; double next; };

        static double now()
        {
            return juce::Time::getMillisecondCounterHiRes();
        }

        bool isRegistered (const Handler& h) const
        {
            return std::any_of (handlers.begin(), handlers.end(),
                                [&h] (const Handler& other) { return other.handler == h.handler && other.fd == h.fd; });
        }

        std::vector<Handler> handlers;
        std::vector<Timer> timers;
    };

    // What a host's frame hands out: itself, and the run loop of its view.
    inline tresult queryFrame (IPlugFrame& frame, RunLoop& loop, const TUID requested, void** obj)
    {
        if (FUnknownPrivate::iidEqual (requested, IPlugFrame::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (&frame);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (requested, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (&loop);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // The name Ardour gives itself through its IHostApplication (Ardour 7.3,
    // read in Ardour): the host that behaves as Ardour does is named so.
    inline constexpr const char16_t* ardourName = u"Ardour";

    // How the host answers the view's resizeView.
    enum class ViewResizing
    {
        // As Ardour does: its window takes the asked size, but never less than
        // the view's size when the window was first laid out (its smallest),
        // and the view then gets onSize with the window's size.
        windowWithMinimum,

        // As Ardour 7.3 tells the view (its calls read on the plug-in's side):
        // as windowWithMinimum, but the view gets onSize with the window's new
        // size at once, from inside resizeView; after the first request once
        // the window is shown, its layout then gives the view 1 x 1 (the
        // embedding) and only then the window's size, on the next turns of
        // the host's loop.
        ardour,

        // As hosts that follow the view's requests do: the window takes the
        // asked size, whatever the view's first size was.
        window,

        // The request changes nothing.
        ignored
    };

    // The plug-in's editor view in the host's window: created, attached and
    // laid out as Ardour does (the view is attached before its size is read).
    // With a content scale other than 1, the host tells the view so before it
    // attaches it, as hosts on screens of more than 96 dpi do: the view's
    // sizes are then the host's pixels, the editor's times the scale.
    class EditorHost : public IPlugFrame
    {
    public:
        EditorHost (Instance& instance, ViewResizing resizingToUse, float contentScale = 1.0f)
            : resizing (resizingToUse)
        {
            if (! instance.usable() || ! window.usable())
                return;

            view = instance.controller->createView (Vst::ViewType::kEditor);

            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return;

            view->setFrame (this);

            if (contentScale != 1.0f)
            {
                IPlugViewContentScaleSupport* scaling = nullptr;

                if (view->queryInterface (IPlugViewContentScaleSupport::iid, (void**) &scaling) != kResultOk || scaling == nullptr)
                    return;

                scaling->setContentScaleFactor (contentScale);
                scaling->release();
            }

            if (view->attached ((void*) window.id(), kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return;

            attachedToWindow = true;
            firstSize = viewSize();

            if (resizing == ViewResizing::windowWithMinimum || resizing == ViewResizing::ardour)
                smallest = firstSize;

            give (firstSize);
            window.map();
            shown = true;
        }

        ~EditorHost()
        {
            if (view == nullptr)
                return;

            // The plug-in's own messages run before its window goes.
            runFor (200);

            if (attachedToWindow)
                view->removed();

            view->setFrame (nullptr);
            view->release();
        }

        bool usable() const noexcept              { return attachedToWindow; }
        HostWindow& getWindow() noexcept          { return window; }
        juce::Point<int> getFirstSize() const     { return firstSize; }
        juce::Point<int> getSmallest() const      { return smallest; }

        // The sizes the view asked for, in turn.
        const std::vector<juce::Point<int>>& getRequests() const noexcept   { return requests; }

        // The view's own size (the plug-in's editor).
        juce::Point<int> viewSize() const
        {
            ViewRect rect {};
            view->getSize (&rect);
            return { rect.getWidth(), rect.getHeight() };
        }

        // The host lays its window out at this size (at least its smallest) and
        // tells the view on the next turn of its loop.
        void give (juce::Point<int> size)
        {
            size = { juce::jmax (smallest.x, size.x), juce::jmax (smallest.y, size.y) };
            window.resize (size.x, size.y);
            allocation.reset();
            allocationPending = true;
        }

        // The host's layout gives the view this size on the next turn of its
        // loop, whatever its window's size: an allocation of its own, as
        // Ardour's embedding gives 1 x 1, or a late one from before the view's
        // last request.
        void allocate (juce::Point<int> size)
        {
            allocation = size;
            allocationPending = true;
        }

        // How the host answers the view's requests from now on, the first
        // being number 0: with an allocation of its own (see allocate) instead
        // of taking the request, or, with no size, as its resizing says.
        using Answer = std::function<std::optional<juce::Point<int>> (int index, juce::Point<int> asked)>;

        void answerRequestsWith (Answer answerToUse)
        {
            answer = std::move (answerToUse);
            answered = 0;
        }

        // The requests the answer was asked about.
        int getAnswered() const noexcept          { return answered; }

        // Runs the host's loop until the condition holds (true) or timeoutMs pass.
        bool runUntil (const std::function<bool()>& condition, int timeoutMs)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

            for (;;)
            {
                turn (10);

                if (condition())
                    return true;

                if (std::chrono::steady_clock::now() > end)
                    return false;
            }
        }

        void runFor (int ms)
        {
            runUntil ([] { return false; }, ms);
        }

        // Runs the host's loop until it has nothing left to do: no size to
        // give the view, and nothing the plug-in registered ready, so every
        // message the plug-in posted itself (its answers to a size among
        // them) has been handled. False when that takes more than timeoutMs.
        bool runUntilIdle (int timeoutMs)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

            while (turn (0) || allocationPending)
                if (std::chrono::steady_clock::now() > end)
                    return false;

            return true;
        }

        //==============================================================================
        tresult PLUGIN_API resizeView (IPlugView* requester, ViewRect* newSize) override
        {
            if (requester != view || newSize == nullptr)
                return kInvalidArgument;

            const juce::Point<int> asked (newSize->getWidth(), newSize->getHeight());
            requests.push_back (asked);

            if (answer != nullptr)
                if (const auto own = answer (answered++, asked))
                {
                    allocate (*own);
                    return kResultTrue;
                }

            if (resizing == ViewResizing::ignored || allocating)
                return kResultTrue;

            give (asked);

            if (resizing == ViewResizing::ardour)
            {
                const auto s = window.getSize();
                ViewRect rect { 0, 0, s.x, s.y };
                view->onSize (&rect);

                if (shown && ! requestedWhileShown)
                    embeddingPending = true;
            }

            requestedWhileShown = requestedWhileShown || shown;

            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
        {
            return queryFrame (*this, runLoop, requested, obj);
        }

        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

    private:
        // One turn of the host's loop; true when it served anything.
        bool turn (int timeoutMs)
        {
            const bool served = runLoop.runOnce (allocationPending ? 0 : timeoutMs);

            if (allocationPending)
            {
                // The window's new size reaches the view (after the
                // embedding's 1 x 1, where that comes first); a request made
                // meanwhile is not taken.
                juce::Point<int> s (1, 1);

                if (embeddingPending)
                {
                    embeddingPending = false;
                }
                else
                {
                    allocationPending = false;
                    s = allocation.value_or (window.getSize());
                    allocation.reset();
                }

                ViewRect rect { 0, 0, s.x, s.y };
                const juce::ScopedValueSetter<bool> inAllocation (allocating, true);
                view->onSize (&rect);
                return true;
            }

            return served;
        }

        const ViewResizing resizing;
        HostWindow window;
        RunLoop runLoop;
        IPlugView* view = nullptr;
        bool attachedToWindow = false, allocationPending = false, allocating = false;
        bool shown = false, requestedWhileShown = false, embeddingPending = false;
        juce::Point<int> firstSize, smallest { 1, 1 };
        std::optional<juce::Point<int>> allocation;
        std::vector<juce::Point<int>> requests;
        Answer answer;
        int answered = 0;
    };

   #pragma GCC diagnostic pop
}
