// A host that opens one plug-in's editor, opens something in it as a user
// would, closes the editor and then the plug-in as hosts do when the user
// removes the plug-in or closes the project, and ends. The close table of the
// host tests runs it once per close in a process of its own, so that a crash
// or a hang is counted instead of taking the tests down.
//
//   vantorel_close_host FORMAT MODULE WHAT WHEN
//
// FORMAT vst2 or vst3; MODULE the simulated module of that format; WHAT what
// is open in the editor when the host closes it (the module's names, see
// SimulatedSynthModule.cpp), or "other " and one of those names ("other
// about", "other file"): a second instance's editor, opened first, shows it
// while the host closes the first instance's editor and plug-in; WHEN "at once" (the plug-in closed right after its
// editor, on the host's thread), "later" (the host's loop runs on for a
// moment first) or "other thread" (closed from another thread of the host,
// while its own thread runs its loop on).
//
// Exit codes: 0 closed; 1 bad arguments; 2 the module, the plug-in or its
// editor could not be opened; 3 what was asked for never showed; 4 the
// editor outlived the host's close (it was deleted later, when the plug-in
// closed). A crash ends the process by its signal.

#include "plugin/RawVst2Host.h"
#include "plugin/RawVst3HostWindows.h"
#include "support/XTestConnection.h"
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace
{
    using namespace juce;
    using testing_support::XTestConnection;

    enum Exit { closed = 0, badArguments = 1, cannotOpen = 2, neverShowed = 3, editorOutlivedClose = 4 };

    // Ends the host with an exit code, saying why.
    int fail (Exit code, const char* why)
    {
        std::fprintf (stderr, "close host: %s\n", why);
        return code;
    }

    constexpr int showTimeoutMs = 20000;
    constexpr int laterMs = 300;
    constexpr int closeLoopMs = 60 * 60 * 1000;   // the close table's own time-out ends a hang

    // The module's own functions for what a user does in an editor.
    struct Hooks
    {
        explicit Hooks (void* handle)
            : open (find<int (*) (int, const char*)> (handle, "simulatedOpen")),
              showing (find<int (*) (int, const char*)> (handle, "simulatedShowing")),
              editorOpen (find<int (*) (int)> (handle, "simulatedEditorOpen")),
              release (find<void (*)()> (handle, "simulatedRelease"))
        {
        }

        template <typename Function>
        static Function find (void* handle, const char* name)
        {
            return handle != nullptr ? reinterpret_cast<Function> (dlsym (handle, name)) : nullptr;
        }

        bool usable() const   { return open != nullptr && showing != nullptr && editorOpen != nullptr && release != nullptr; }

        int (*open) (int, const char*);
        int (*showing) (int, const char*);
        int (*editorOpen) (int);
        void (*release)();
    };

    struct Request
    {
        String format, module, what, when;

        bool otherInstance() const   { return what.startsWith ("other "); }

        // What instance 0 (the one closed) and instance 1 show.
        String shownBy (int instance) const
        {
            if (! otherInstance())
                return what;

            return instance == 0 ? String ("none") : what.fromFirstOccurrenceOf ("other ", false, false);
        }
    };

    // Runs the host's loop until the instance shows what was asked for.
    bool openAndWait (const Hooks& hooks, int instance, const String& what, const std::function<void()>& turn)
    {
        if (hooks.open (instance, what.toRawUTF8()) == 0)
            return false;

        const auto end = Time::getMillisecondCounter() + (uint32) showTimeoutMs;

        while (hooks.showing (instance, what.toRawUTF8()) == 0)
        {
            if (Time::getMillisecondCounter() > end)
                return false;

            turn();
        }

        return true;
    }

    // The plug-in closed at once, after the host's loop ran on, or from
    // another thread of the host while its own thread runs its loop on.
    void closeThePlugin (const String& when, const std::function<void()>& close,
                         const std::function<void (const std::function<bool()>&)>& runLoopUntil)
    {
        if (when == "later")
        {
            const auto end = Time::getMillisecondCounter() + (uint32) laterMs;
            runLoopUntil ([end] { return Time::getMillisecondCounter() >= end; });
        }

        if (when == "other thread")
        {
            std::atomic<bool> done { false };
            std::thread other ([&] { close(); done = true; });
            runLoopUntil ([&] { return done.load(); });
            other.join();
            return;
        }

        close();
    }

    //==============================================================================
    // VST2: the host's top-level window for each editor, effEditIdle on every
    // turn of its loop while an editor is open.
    int runVst2 (const Request& request)
    {
        using namespace raw_vst2;

        XTestConnection host;
        Module module (request.module.toRawUTF8());
        const Hooks hooks (module.handle);

        if (! host.isOpen())
            return fail (cannotOpen, "no X connection");

        if (! hooks.usable())
            return fail (cannotOpen, "the module or its functions were not found");

        struct Opened
        {
            std::unique_ptr<Effect> effect;
            unsigned long window = 0;
        };

        std::vector<Opened> opened (request.otherInstance() ? 2 : 1);

        const auto turn = [&]
        {
            for (auto& o : opened)
                if (o.window != 0)
                    o.effect->dispatch (effEditIdle);

            host.dropEvents();
            Thread::sleep (5);
        };

        const auto runLoopUntil = [&] (const std::function<bool()>& condition)
        {
            while (! condition())
                turn();
        };

        for (auto& o : opened)
        {
            o.effect = std::make_unique<Effect> (module);

            if (o.effect->effect == nullptr)
                return fail (cannotOpen, "the module made no effect");

            o.effect->start();
        }

        // The editors, the second instance's first (its about panel shows).
        for (int i = (int) opened.size(); --i >= 0;)
        {
            auto& o = opened[(size_t) i];
            ERect* rect = nullptr;
            o.effect->dispatch (effEditGetRect, 0, 0, &rect);

            if (rect == nullptr)
                return fail (cannotOpen, "the effect told no editor size");

            o.window = host.createWindow ({ 40 + 60 * i, 40 + 40 * i, rect->right - rect->left, rect->bottom - rect->top });
            host.map (o.window);
            o.effect->dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (o.window));

            if (! openAndWait (hooks, i, request.shownBy (i), turn))
                return fail (neverShowed, "what was asked for never showed");
        }

        // The host closes the first instance's editor, then its window.
        auto& first = opened.front();
        first.effect->dispatch (effEditClose);
        const bool outlived = hooks.editorOpen (0) != 0;
        host.destroy (first.window);
        first.window = 0;

        closeThePlugin (request.when, [&] { first.effect.reset(); }, runLoopUntil);

        // Then the other instance, as the host closes the project.
        if (opened.size() > 1)
        {
            auto& other = opened.back();
            other.effect->dispatch (effEditClose);
            host.destroy (other.window);
            other.window = 0;
            other.effect.reset();
        }

        hooks.release();
        return outlived ? editorOutlivedClose : closed;
    }

    //==============================================================================
    // VST3: each view in a host window of its own, the plug-in's event
    // sources served by the host's loop.
    int runVst3 (const Request& request)
    {
        using namespace raw_vst3;

        XTestConnection host;
        HostLoop loop (host);
        HostApplication application;
        auto module = std::make_unique<Module> (request.module.toRawUTF8());
        const Hooks hooks (module->handle);

        if (! host.isOpen())
            return fail (cannotOpen, "no X connection");

        if (! module->usable() || ! hooks.usable())
            return fail (cannotOpen, "the module or its functions were not found");

        struct Opened
        {
            std::unique_ptr<Instance> instance;
            std::unique_ptr<EditorWindow> editor;
        };

        std::vector<Opened> opened (request.otherInstance() ? 2 : 1);

        const auto turn = [&] { loop.runUntil ([] { return false; }, 10); };

        for (auto& o : opened)
        {
            o.instance = std::make_unique<Instance> (*module, application);

            if (! o.instance->usable())
                return fail (cannotOpen, "the module made no connected component and controller");

            o.instance->component->setActive (true);
        }

        for (int i = (int) opened.size(); --i >= 0;)
        {
            auto& o = opened[(size_t) i];
            o.editor = std::make_unique<EditorWindow> (*o.instance, host, loop, Point<int> (40 + 60 * i, 40 + 40 * i));

            if (! o.editor->isOpen())
                return fail (cannotOpen, "the view could not be attached");

            if (! openAndWait (hooks, i, request.shownBy (i), turn))
                return fail (neverShowed, "what was asked for never showed");
        }

        auto& first = opened.front();
        first.editor->close();
        const bool outlived = hooks.editorOpen (0) != 0;
        first.editor.reset();

        closeThePlugin (request.when, [&]
        {
            first.instance->component->setActive (false);
            first.instance.reset();
        }, [&] (const std::function<bool()>& condition) { loop.runUntil (condition, closeLoopMs); });

        if (opened.size() > 1)
        {
            auto& other = opened.back();
            other.editor.reset();
            other.instance->component->setActive (false);
            other.instance.reset();
        }

        hooks.release();
        module.reset();
        return outlived ? editorOutlivedClose : closed;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s vst2|vst3 MODULE WHAT WHEN\n", argv[0]);
        return badArguments;
    }

    const Request request { argv[1], argv[2], argv[3], argv[4] };

    if (request.format == "vst2")
        return runVst2 (request);

    if (request.format == "vst3")
        return runVst3 (request);

    return badArguments;
}
