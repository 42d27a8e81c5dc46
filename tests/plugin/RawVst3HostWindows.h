#pragma once

#include "RawVst3Editor.h"
#include "support/XTestConnection.h"
#include <algorithm>
#include <functional>
#include <poll.h>
#include <vector>

// Several editors in windows of the test host's own X connection, as hosts
// that are not built on JUCE show them on Linux (Ardour, say): the host makes
// a top-level window for each, hands it to the view (attached) and runs the
// plug-in's event sources in its own loop. The host may hide its window and
// show it again without closing the view, and closes it either by detaching
// the view and then destroying the window, or by destroying the window first.
// Each view's frame has a run loop of its own (JUCE's wrapper moves its event
// sources to another view's loop when a view goes).
namespace raw_vst3
{
    // The host's main loop: every view's run loop and the host's own X
    // connection, all served on the calling thread.
    class HostLoop
    {
    public:
        explicit HostLoop (testing_support::XTestConnection& hostConnection) : host (hostConnection) {}

        void add (RunLoop& loop)      { loops.push_back (&loop); }
        void remove (RunLoop& loop)   { loops.erase (std::remove (loops.begin(), loops.end(), &loop), loops.end()); }

        // What the host calls on every turn besides (a VST2 host's effEditIdle).
        void onEveryTurn (std::function<void()> call)   { everyTurn = std::move (call); }

        // Serves everything until condition holds or the time is up.
        bool runUntil (const std::function<bool()>& condition, int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            for (;;)
            {
                if (condition())
                    return true;

                const auto now = juce::Time::getMillisecondCounter();

                if (now >= end)
                    return condition();

                runOnce ((int) std::min<juce::uint32> (end - now, 20));
            }
        }

        void run (int ms)   { runUntil ([] { return false; }, ms); }

    private:
        void runOnce (int waitMs)
        {
            std::vector<pollfd> fds;

            for (auto* loop : loops)
                loop->addDescriptorsTo (fds);

            fds.push_back ({ host.getFileDescriptor(), POLLIN, 0 });
            poll (fds.data(), (nfds_t) fds.size(), waitMs);

            // A handler may change the lists (the plug-in moves its sources
            // from one view's loop to another's as views come and go): each
            // ready descriptor is served by the loops that still hold it.
            for (const auto& f : fds)
                if ((f.revents & POLLIN) != 0)
                    for (auto* loop : std::vector<RunLoop*> (loops))
                        if (isLive (loop))
                            loop->serve (f.fd);

            host.dropEvents();

            for (auto* loop : std::vector<RunLoop*> (loops))
                if (isLive (loop))
                    loop->runDueTimers();

            if (everyTurn != nullptr)
                everyTurn();
        }

        bool isLive (RunLoop* loop) const   { return std::find (loops.begin(), loops.end(), loop) != loops.end(); }

        testing_support::XTestConnection& host;
        std::vector<RunLoop*> loops;
        std::function<void()> everyTurn;
    };

   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

    // The view's frame: it hands out the run loop and takes every size the
    // view asks for.
    class Frame final : public IPlugFrame
    {
    public:
        explicit Frame (RunLoop& loopToUse) : loop (loopToUse) {}

        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            if (view == nullptr || newSize == nullptr)
                return kInvalidArgument;

            view->onSize (newSize);
            return kResultOk;
        }

        tresult PLUGIN_API queryInterface (const TUID requested, void** obj) override
        {
            return queryFrame (*this, loop, requested, obj);
        }

        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

    private:
        RunLoop& loop;
    };
   #pragma GCC diagnostic pop

    // One instance's editor in one host window (a top-level one, or one
    // inside parent, topLeft in its coordinates).
    class EditorWindow
    {
    public:
        EditorWindow (Instance& instance, testing_support::XTestConnection& hostConnection, HostLoop& mainLoop,
                      juce::Point<int> topLeft, unsigned long parent = 0)
            : host (hostConnection), hostLoop (mainLoop), frame (loop)
        {
            hostLoop.add (loop);

            view = instance.controller->createView (Vst::ViewType::kEditor);

            if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
                return;

            ViewRect size {};
            view->getSize (&size);
            window = host.createWindow ({ topLeft.x, topLeft.y, std::max (1, size.getWidth()), std::max (1, size.getHeight()) }, parent);
            host.map (window);

            view->setFrame (&frame);
            attached = view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultOk;
        }

        ~EditorWindow()
        {
            close();
            hostLoop.remove (loop);
        }

        bool isOpen() const noexcept   { return attached; }

        // The plug-in's own window inside the host's (0 when there is none).
        unsigned long pluginWindow() const
        {
            if (! windowExists())
                return 0;

            const auto inside = host.children (window);
            return inside.empty() ? 0 : inside.front();
        }

        juce::Point<int> topLeft() const   { return windowExists() ? host.bounds (window).getTopLeft() : juce::Point<int>(); }

        // The host hides its window and keeps the view (Ardour's close button).
        void hide()   { host.unmap (window); }
        void show()   { host.map (window); }

        // The host destroys its window while the view is still attached.
        void destroyWindow()
        {
            if (windowExists())
                host.destroy (window);

            windowGone = true;
        }

        // The view is detached and released (the plug-in deletes its editor).
        void detach()
        {
            if (view == nullptr)
                return;

            if (attached)
                view->removed();

            view->setFrame (nullptr);
            view->release();
            view = nullptr;
            attached = false;
        }

        // The host closes the editor: the view is detached, then its window
        // goes (unless it went first).
        void close()
        {
            detach();
            destroyWindow();
        }

        unsigned long hostWindow() const noexcept   { return window; }

    private:
        bool windowExists() const   { return window != 0 && ! windowGone; }

        testing_support::XTestConnection& host;
        HostLoop& hostLoop;
        RunLoop loop;
        Frame frame;
        IPlugView* view = nullptr;
        unsigned long window = 0;
        bool attached = false, windowGone = false;
    };
}
