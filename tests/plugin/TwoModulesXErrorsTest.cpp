#include <gtest/gtest.h>
#include "RawVst2Host.h"
#include "RawVst3HostWindows.h"
#include "support/XTestConnection.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// Two modules of this plug-in in one host process, each with its own copy of
// JUCE and its own X connection: the VST2 and the VST3 module (a host that
// keeps both kinds), or the VST3 module found at two paths. Instances are
// made and removed, their editors opened in windows of the host's own X
// connection and closed, and the modules loaded and unloaded, in the orders of
// a table. The host's X error handler is installed first, as a host's is.
// After every step an X error on the host's own connection must reach that
// handler exactly once, within a time limit (handlers that hand errors on to
// each other in a ring would hang the host), and no error of the plug-ins'
// own connections may reach it.
namespace
{
    using namespace juce;
    using testing_support::XErrorRecorder;
    using testing_support::XTestConnection;

    // A VST2 editor in a window of the host's own, as Linux VST2 hosts show it:
    // the host's window is handed to effEditOpen, and effEditIdle runs the
    // plug-in's messages while the editor is open.
    class Vst2EditorWindow
    {
    public:
        Vst2EditorWindow (raw_vst2::Effect& effectToUse, XTestConnection& hostConnection, Point<int> topLeft)
            : effect (effectToUse), host (hostConnection)
        {
            ERect* rect = nullptr;
            effect.dispatch (effEditGetRect, 0, 0, &rect);
            const auto width = rect != nullptr ? rect->right - rect->left : 1;
            const auto height = rect != nullptr ? rect->bottom - rect->top : 1;

            window = host.createWindow ({ topLeft.x, topLeft.y, jmax (1, width), jmax (1, height) });
            host.map (window);
            open = effect.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window)) != 0;
        }

        // The host closes the editor, then destroys its window once the
        // plug-in's window has gone from it (a modal panel makes JUCE delete
        // the editor a moment later).
        ~Vst2EditorWindow()
        {
            if (open)
            {
                effect.dispatch (effEditClose);

                for (int turn = 0; turn < 500 && ! host.children (window).empty(); ++turn)
                {
                    idle();
                    Thread::sleep (10);
                }
            }

            host.destroy (window);
        }

        bool isOpen() const noexcept   { return open; }

        void idle()
        {
            effect.dispatch (effEditIdle);
        }

    private:
        raw_vst2::Effect& effect;
        XTestConnection& host;
        unsigned long window = 0;
        bool open = false;
    };

    // One module file as the host holds it: loaded or not, its instances (the
    // last added is removed first, its editor closed before), and their editors.
    class HostedModule
    {
    public:
        virtual ~HostedModule() = default;

        virtual bool load() = 0;
        virtual void unload() = 0;
        virtual bool addInstance() = 0;
        virtual void removeInstance() = 0;

        // Opens the editor of the first instance without one.
        virtual bool openEditor (Point<int> topLeft) = 0;

        // Closes the editor of the last instance with one; windowFirst: the
        // host destroys its window before it detaches the editor.
        virtual void closeEditor (bool windowFirst) = 0;

        // The host's calls on every turn of its loop.
        virtual void idle() {}
    };

    class Vst3Module final : public HostedModule
    {
    public:
        Vst3Module (const String& pathToUse, XTestConnection& hostConnection, raw_vst3::HostLoop& hostLoop,
                    raw_vst3::HostApplication& hostApplication)
            : path (pathToUse), host (hostConnection), loop (hostLoop), application (hostApplication) {}

        ~Vst3Module() override   { unload(); }

        bool load() override
        {
            module = std::make_unique<raw_vst3::Module> (path.toRawUTF8());
            return module->usable();
        }

        void unload() override
        {
            while (! instances.empty())
                removeInstance();

            module.reset();
        }

        bool addInstance() override
        {
            instances.emplace_back();
            instances.back().instance = std::make_unique<raw_vst3::Instance> (*module, application);
            return instances.back().instance->usable();
        }

        void removeInstance() override
        {
            instances.back().editor.reset();
            loop.run (20);
            instances.pop_back();
        }

        bool openEditor (Point<int> topLeft) override
        {
            for (auto& held : instances)
                if (held.editor == nullptr)
                {
                    held.editor = std::make_unique<raw_vst3::EditorWindow> (*held.instance, host, loop, topLeft);
                    return held.editor->isOpen();
                }

            return false;
        }

        void closeEditor (bool windowFirst) override
        {
            for (auto held = instances.rbegin(); held != instances.rend(); ++held)
                if (held->editor != nullptr)
                {
                    if (windowFirst)
                    {
                        held->editor->destroyWindow();
                        loop.run (20);
                    }

                    held->editor.reset();
                    return;
                }
        }

    private:
        struct Held
        {
            std::unique_ptr<raw_vst3::Instance> instance;
            std::unique_ptr<raw_vst3::EditorWindow> editor;
        };

        const String path;
        XTestConnection& host;
        raw_vst3::HostLoop& loop;
        raw_vst3::HostApplication& application;
        std::unique_ptr<raw_vst3::Module> module;
        std::vector<Held> instances;
    };

    class Vst2Module final : public HostedModule
    {
    public:
        Vst2Module (const String& pathToUse, XTestConnection& hostConnection)
            : path (pathToUse), host (hostConnection) {}

        ~Vst2Module() override   { unload(); }

        bool load() override
        {
            module = std::make_unique<raw_vst2::Module> (path.toRawUTF8());
            return module->handle != nullptr;
        }

        void unload() override
        {
            while (! instances.empty())
                removeInstance();

            module.reset();
        }

        bool addInstance() override
        {
            instances.emplace_back();
            instances.back().effect = std::make_unique<raw_vst2::Effect> (*module);
            return instances.back().effect->effect != nullptr;
        }

        void removeInstance() override
        {
            instances.back().editor.reset();
            instances.pop_back();
        }

        bool openEditor (Point<int> topLeft) override
        {
            for (auto& held : instances)
                if (held.editor == nullptr)
                {
                    held.editor = std::make_unique<Vst2EditorWindow> (*held.effect, host, topLeft);
                    return held.editor->isOpen();
                }

            return false;
        }

        // (A VST2 host has no way to tell the editor that its window went
        // first: the editor is closed, then the window destroyed.)
        void closeEditor (bool) override
        {
            for (auto held = instances.rbegin(); held != instances.rend(); ++held)
                if (held->editor != nullptr)
                {
                    held->editor.reset();
                    return;
                }
        }

        void idle() override
        {
            for (auto& held : instances)
                if (held.editor != nullptr)
                    held.editor->idle();
        }

    private:
        struct Held
        {
            std::unique_ptr<raw_vst2::Effect> effect;
            std::unique_ptr<Vst2EditorWindow> editor;
        };

        const String path;
        XTestConnection& host;
        std::unique_ptr<raw_vst2::Module> module;
        std::vector<Held> instances;
    };

    enum class Op { load, unload, add, remove, open, close, closeWindowFirst };

    struct Step
    {
        int module;   // 0 is A, 1 is B
        Op op;
    };

    struct Row
    {
        const char* name;
        std::vector<Step> steps;
    };

    constexpr int A = 0, B = 1;

    // Each row also runs with A and B swapped.
    const std::vector<Row> rows {
        { "A then B, A closed first",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { A, Op::open }, { B, Op::add }, { B, Op::open },
            { A, Op::close }, { A, Op::remove }, { B, Op::close }, { B, Op::remove }, { A, Op::unload }, { B, Op::unload } } },

        { "A then B, B closed first",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { A, Op::open }, { B, Op::add }, { B, Op::open },
            { B, Op::closeWindowFirst }, { B, Op::remove }, { A, Op::close }, { A, Op::remove }, { B, Op::unload }, { A, Op::unload } } },

        // The issue's own: A's JUCE shuts down while B's editor is open, then
        // A's editor opens again.
        { "A closed and opened again while B stays",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { A, Op::open }, { B, Op::add }, { B, Op::open },
            { A, Op::closeWindowFirst }, { A, Op::remove }, { A, Op::add }, { A, Op::open },
            { A, Op::close }, { A, Op::remove }, { B, Op::close }, { B, Op::remove }, { A, Op::unload }, { B, Op::unload } } },

        { "A unloaded and loaded again while B stays",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { A, Op::open }, { B, Op::add }, { B, Op::open },
            { A, Op::close }, { A, Op::remove }, { A, Op::unload }, { A, Op::load }, { A, Op::add }, { A, Op::open },
            { B, Op::close }, { B, Op::remove }, { A, Op::close }, { A, Op::remove }, { B, Op::unload }, { A, Op::unload } } },

        // One of A's two instances goes: A's JUCE stays up.
        { "one of two instances of A removed while B's editor opens and closes",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { A, Op::open }, { A, Op::add }, { B, Op::add }, { B, Op::open },
            { A, Op::close }, { A, Op::remove }, { A, Op::open }, { B, Op::close }, { B, Op::remove },
            { A, Op::close }, { A, Op::remove }, { A, Op::unload }, { B, Op::unload } } },

        { "editors opened and closed in turn, the instances staying",
          { { A, Op::load }, { B, Op::load }, { A, Op::add }, { B, Op::add }, { A, Op::open }, { B, Op::open },
            { A, Op::close }, { A, Op::open }, { B, Op::close }, { B, Op::open }, { B, Op::close }, { A, Op::close },
            { B, Op::remove }, { A, Op::remove }, { B, Op::unload }, { A, Op::unload } } },
    };

    String describe (Op op)
    {
        switch (op)
        {
            case Op::load:              return "loaded";
            case Op::unload:            return "unloaded";
            case Op::add:               return "instance added";
            case Op::remove:            return "instance removed";
            case Op::open:              return "editor opened";
            case Op::close:             return "editor closed";
            case Op::closeWindowFirst:  return "editor's window destroyed, then the editor closed";
        }

        return {};
    }

    // A module copied to another path (its place in a folder of the test's
    // home named by copyName): a host that finds it twice loads it twice, each
    // copy with its own JUCE.
    String copyOfModule (const File& built, const String& copyName, const String& placeInCopy)
    {
        const auto copy = File::getSpecialLocation (File::userHomeDirectory)
                              .getChildFile (copyName).getChildFile (placeInCopy)
                              .getChildFile (built.getFileName());

        if (! copy.existsAsFile())
        {
            copy.getParentDirectory().createDirectory();
            built.copyFileTo (copy);
        }

        return copy.getFullPathName();
    }

    String copyOfTheVst3Module (const String& copyName)
    {
        return copyOfModule (File (VANTOREL_VST3_BINARY), copyName, "Vantorel.vst3/Contents/x86_64-linux");
    }

    String copyOfTheVst2Module (const String& copyName)
    {
        return copyOfModule (File (VANTOREL_VST2_MODULE), copyName, {});
    }

    String secondPathOfTheVst3Module()
    {
        return copyOfTheVst3Module ("second-path");
    }

    struct TwoModulesInOneHost : ::testing::Test
    {
        // The host's X error handler comes first, as in a host.
        XErrorRecorder xErrors;
        XTestConnection host;
        raw_vst3::HostLoop loop { host };
        raw_vst3::HostApplication application;
        std::array<std::unique_ptr<HostedModule>, 2> modules;
        std::array<String, 2> names;

        void SetUp() override
        {
            ASSERT_TRUE (host.isOpen());

            loop.onEveryTurn ([this]
            {
                for (auto& module : modules)
                    if (module != nullptr)
                        module->idle();
            });
        }

        void TearDown() override
        {
            for (auto& module : modules)
                if (module != nullptr)
                    module->unload();

            loop.onEveryTurn (nullptr);
        }

        void useModules (std::unique_ptr<HostedModule> a, const String& nameA,
                         std::unique_ptr<HostedModule> b, const String& nameB)
        {
            modules = { std::move (a), std::move (b) };
            names = { nameA, nameB };
        }

        std::unique_ptr<HostedModule> vst3Module (const String& path)
        {
            return std::make_unique<Vst3Module> (path, host, loop, application);
        }

        std::unique_ptr<HostedModule> vst2Module (const String& path = VANTOREL_VST2_MODULE)
        {
            return std::make_unique<Vst2Module> (path, host);
        }

        bool perform (HostedModule& module, Op op, int place)
        {
            switch (op)
            {
                case Op::load:              return module.load();
                case Op::unload:            module.unload(); return true;
                case Op::add:               return module.addInstance();
                case Op::remove:            module.removeInstance(); return true;
                case Op::open:              return module.openEditor ({ 40 * place, 40 * place });
                case Op::close:             module.closeEditor (false); return true;
                case Op::closeWindowFirst:  module.closeEditor (true); return true;
            }

            return false;
        }

        // The host's own X error, raised on a thread of its own so that a
        // ring of handlers is seen as the hang it is: such a thread cannot be
        // stopped, so the test process ends there. Returns the window asked about.
        unsigned long raiseTheHostsError (const String& when)
        {
            std::atomic<bool> returned { false };
            unsigned long asked = 0;
            std::thread raiser ([&]
            {
                asked = host.raiseError();
                returned = true;
            });

            const auto end = Time::getMillisecondCounter() + 5000;

            while (! returned && Time::getMillisecondCounter() < end)
                Thread::sleep (1);

            if (! returned)
            {
                ADD_FAILURE() << when << ": the host's X error never came back from the X error handlers "
                                         "(they hand it on in a ring); the host hangs";
                std::fflush (stdout);
                std::_Exit (1);
            }

            raiser.join();
            return asked;
        }

        // Since the last check: the host's own error reached its handler
        // once, and nothing else reached it.
        void expectOnlyTheHostsErrorOnce (const String& when)
        {
            loop.run (30);
            const auto asked = raiseTheHostsError (when);
            int hostsOwn = 0;

            for (const auto& error : xErrors.errors())
                if (error.display == host.getDisplay() && error.resource == asked)
                    ++hostsOwn;

            EXPECT_EQ (hostsOwn, 1) << when << ": the host's own X error reached its handler " << hostsOwn << " times";
            EXPECT_EQ ((int) xErrors.errors().size(), hostsOwn)
                << when << ": X errors of other connections reached the host's handler:\n"
                << xErrors.describe (host.getDisplay());
            xErrors.clear();
        }

        // A thread of the host's raising X errors on a connection of its own,
        // one every pauseMs (0: back to back), until finish.
        class HostThreadRaisingErrors
        {
        public:
            explicit HostThreadRaisingErrors (int pauseMs)
            {
                if (connection.isOpen())
                    thread = std::thread ([this, pauseMs]
                    {
                        while (! stop)
                        {
                            raised.push_back (connection.raiseError());

                            if (pauseMs > 0)
                                Thread::sleep (pauseMs);
                        }

                        stopped = true;
                    });
            }

            ~HostThreadRaisingErrors()
            {
                stop = true;

                if (thread.joinable())
                    thread.join();
            }

            bool isRunning() const   { return thread.joinable(); }

            XTestConnection connection;
            std::atomic<bool> stop { false }, stopped { false };
            std::vector<unsigned long> raised;
            std::thread thread;
        };

        // Stops the host thread: every error it raised came back from the
        // error handlers and reached the host's handler exactly once.
        void expectEachErrorReachedTheHostOnce (HostThreadRaisingErrors& hostThread)
        {
            hostThread.stop = true;
            const auto end = Time::getMillisecondCounter() + 5000;

            while (! hostThread.stopped && Time::getMillisecondCounter() < end)
                loop.run (10);

            if (! hostThread.stopped)
            {
                ADD_FAILURE() << "the host thread's X error never came back from the X error handlers; the host hangs";
                std::fflush (stdout);
                std::_Exit (1);
            }

            hostThread.thread.join();
            auto& raised = hostThread.raised;
            ASSERT_FALSE (raised.empty());
            std::sort (raised.begin(), raised.end());

            int received = 0;

            for (const auto& error : xErrors.errors())
                if (error.display == hostThread.connection.getDisplay()
                     && std::binary_search (raised.begin(), raised.end(), error.resource))
                    ++received;

            EXPECT_EQ (received, (int) raised.size()) << "of the host thread's X errors, some went astray or came twice";
            EXPECT_EQ ((int) xErrors.errors().size(), received) << xErrors.describe (host.getDisplay());
        }

        void runRows()
        {
            for (const auto& row : rows)
                for (const bool swapped : { false, true })
                {
                    const auto moduleOf = [swapped] (const Step& step) { return swapped ? 1 - step.module : step.module; };

                    for (const auto& step : row.steps)
                    {
                        const auto index = moduleOf (step);
                        const auto when = String (row.name) + (swapped ? " (A and B swapped)" : "") + ": after "
                                          + names[(size_t) index] + " " + describe (step.op);
                        SCOPED_TRACE (when);

                        ASSERT_TRUE (perform (*modules[(size_t) index], step.op, index)) << when;
                        expectOnlyTheHostsErrorOnce (when);

                        if (HasFailure())
                            return;
                    }
                }
        }
    };
}

TEST_F (TwoModulesInOneHost, TheHostsXErrorsNoLongerGetLostOrHangItWithOneModuleAtTwoPaths)
{
    useModules (vst3Module (VANTOREL_VST3_BINARY), "A (the VST3 module)",
                vst3Module (secondPathOfTheVst3Module()), "B (the VST3 module at a second path)");
    runRows();
}

TEST_F (TwoModulesInOneHost, TheHostsXErrorsNoLongerGetLostOrHangItWithTheVst2AndTheVst3Module)
{
    useModules (vst2Module(), "A (the VST2 module)", vst3Module (VANTOREL_VST3_BINARY), "B (the VST3 module)");
    runRows();
}

// A host thread's X errors, on a connection of its own, while A's JUCE shuts
// down (A's last instance goes) and starts again beside B's open editor: each
// reaches the host's handler exactly once, and nothing of A is asked about
// them (a handler of A's would read what A's shutdown deletes, from the
// host's thread).
TEST_F (TwoModulesInOneHost, AHostThreadsXErrorsNoLongerMeetAModuleShuttingDown)
{
    useModules (vst2Module(), "A (the VST2 module)", vst3Module (VANTOREL_VST3_BINARY), "B (the VST3 module)");
    auto& a = *modules[(size_t) A];
    auto& b = *modules[(size_t) B];

    ASSERT_TRUE (b.load() && b.addInstance() && b.openEditor ({ 0, 0 }));
    ASSERT_TRUE (a.load());

    HostThreadRaisingErrors hostThread (1);
    ASSERT_TRUE (hostThread.isRunning());

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (a.addInstance() && a.openEditor ({ 40, 40 }));
        loop.run (100);
        a.closeEditor (false);
        a.removeInstance();
        loop.run (100);
    }

    expectEachErrorReachedTheHostOnce (hostThread);
}

// A host thread's X errors while one module after another opens its X
// connection for the first time (each copy at a path of its own has a JUCE of
// its own, which opens a connection of its own): each error reaches the
// host's handler exactly once. JUCE's check for shared-memory images, made
// when a module's connection first opens, swapped the process's X error
// handler for a moment, and a host's error raised in that moment went to
// JUCE's trap instead.
TEST_F (TwoModulesInOneHost, AHostThreadsXErrorsNoLongerGoAstrayWhileModulesOpenTheirXConnections)
{
    HostThreadRaisingErrors hostThread (0);
    ASSERT_TRUE (hostThread.isRunning());

    for (int copy = 0; copy < 4; ++copy)
        for (const bool vst3 : { true, false })
        {
            const auto name = "opening-" + String (copy) + (vst3 ? "-vst3" : "-vst2");
            SCOPED_TRACE (name);
            modules[(size_t) A] = vst3 ? vst3Module (copyOfTheVst3Module (name)) : vst2Module (copyOfTheVst2Module (name));
            auto& opening = *modules[(size_t) A];

            ASSERT_TRUE (opening.load() && opening.addInstance() && opening.openEditor ({ 40, 40 }));
            opening.closeEditor (false);
            opening.unload();
        }

    expectEachErrorReachedTheHostOnce (hostThread);
}
