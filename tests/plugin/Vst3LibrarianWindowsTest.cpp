#include <gtest/gtest.h>
#include "RawVst3HostWindows.h"
#include "support/RealInput.h"
#include "support/XTestConnection.h"
#include <algorithm>
#include <array>
#include <memory>

// Two instances of the built VST3 module, each with its editor in a window of
// a host that is not built on JUCE (the test's own X connection and run loop,
// as Ardour's) and its librarian window opened from the editor's menu button
// with the real pointer (xdotool, XTEST). Editors and librarians are then
// closed in every order, the editors as hosts close them: hiding their window
// (Ardour's close button), detaching the editor before destroying the window,
// or destroying the window first. Meanwhile the open librarians are moved, so
// that JUCE's X11 code inside the plug-in looks up the window tree of every
// window of its own. The host's X error handler is installed first, as a
// host's is, and any X error that reaches it fails the test (Ardour quits on
// one); no window of a closed editor or librarian stays on the screen.
// (Real input: these tests run alone, the pointer is the display's.)
namespace
{
    using namespace juce;
    namespace real_input = testing_support::real_input;
    using testing_support::XErrorRecorder;
    using testing_support::XTestConnection;

    const String presetBankTitle = "MOPHO : PRESET BANK";

    enum class HostClose { hide, detachFirst, destroyWindowFirst };

    const char* describe (HostClose how)
    {
        switch (how)
        {
            case HostClose::hide:               return "the host hides the editor's window";
            case HostClose::detachFirst:        return "the host detaches the editor, then destroys its window";
            case HostClose::destroyWindowFirst: return "the host destroys the editor's window, then detaches it";
        }

        return "";
    }

    // One step of a closing order: an instance's editor (by the host) or its
    // librarian (by its own close button).
    struct Step
    {
        bool editor;
        int instance;

        bool operator< (const Step& other) const
        {
            return std::make_pair (editor, instance) < std::make_pair (other.editor, other.instance);
        }
    };

    String describe (const std::array<Step, 4>& order)
    {
        StringArray names;

        for (const auto& step : order)
            names.add (String (step.editor ? "editor " : "librarian ") + String (step.instance + 1));

        return names.joinIntoString (", ");
    }

    struct RealXInputHostedLibrarians : ::testing::Test
    {
        // The host's X error handler comes first, as in a host.
        XErrorRecorder xErrors;
        XTestConnection host;
        raw_vst3::HostLoop loop { host };
        raw_vst3::HostApplication application;
        raw_vst3::Module module { VANTOREL_VST3_BINARY };
        std::array<std::unique_ptr<raw_vst3::Instance>, 2> instances;
        std::array<std::unique_ptr<raw_vst3::EditorWindow>, 2> editors;
        std::array<unsigned long, 2> librarians {};

        // The two editors one below the other (the second reaching below the
        // screen), their menu buttons (at (28, 14) in each) left of where the
        // librarians open (centred, 1000 x 620) and of where the second is moved.
        const std::array<Point<int>, 2> editorPlaces { Point<int> (0, 0), Point<int> (0, 700) };

        void SetUp() override
        {
            ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
            ASSERT_TRUE (host.isOpen());
            ASSERT_TRUE (module.usable());

            for (auto& instance : instances)
            {
                instance = std::make_unique<raw_vst3::Instance> (module, application);
                ASSERT_TRUE (instance->usable());
            }

            park();
        }

        void TearDown() override
        {
            for (auto& editor : editors)
                editor.reset();

            loop.run (50);

            for (auto& instance : instances)
                instance.reset();
        }

        // The host's loop keeps running: the plug-in's windows live on it.
        bool run (const StringArray& args)
        {
            return real_input::xdotool (args, [this] (const std::function<bool()>& finished)
            {
                loop.runUntil (finished, 20000);
            });
        }

        bool clickAt (Point<int> screen)
        {
            return run ({ "mousemove", String (screen.x), String (screen.y), "click", "1" });
        }

        void park()   { run ({ "mousemove", "1910", "1070" }); }

        std::vector<unsigned long> presetBankWindows() const   { return host.topLevelsNamed (presetBankTitle); }

        bool isShown (unsigned long window) const   { return host.isTopLevel (window) && host.isMapped (window); }

        // The editor's menu button, pressed until the librarian shows (the
        // about panel that a processor's first editor shows for two seconds
        // holds the input until it closes).
        unsigned long openLibrarian (int index)
        {
            std::vector<unsigned long> before;

            for (auto window : presetBankWindows())
                if (host.isMapped (window))
                    before.push_back (window);

            const auto button = editors[(size_t) index]->topLeft() + Point<int> (28, 14);
            unsigned long shown = 0;

            for (int attempt = 0; attempt < 8 && shown == 0; ++attempt)
            {
                clickAt (button);

                loop.runUntil ([&]
                {
                    for (auto window : presetBankWindows())
                        if (host.isMapped (window) && std::find (before.begin(), before.end(), window) == before.end())
                            shown = window;

                    return shown != 0;
                }, 1000);
            }

            park();
            return shown;
        }

        // Moves every librarian that shows a little, as a user does: JUCE's
        // X11 code then looks up the window tree of every window it has.
        void moveShownLibrarians (int step)
        {
            for (auto window : librarians)
                if (window != 0 && isShown (window))
                    host.move (window, host.bounds (window).getTopLeft() + Point<int> (step % 2 == 0 ? 7 : -7, 5));

            loop.run (60);
        }

        String describeShownWindows() const
        {
            String shown;

            for (auto window : host.topLevelWindows())
                if (host.isMapped (window))
                    shown << String::toHexString ((int64) window) << " \"" << host.name (window) << "\" "
                          << host.bounds (window).toString() << "\n";

            return shown;
        }

        void expectNoXError (const String& when)
        {
            EXPECT_TRUE (xErrors.errors().empty()) << when << ":\n" << xErrors.describe (host.getDisplay());
            xErrors.clear();
        }

        void closeEditor (int index, HostClose how)
        {
            auto& editor = *editors[(size_t) index];
            const auto library = librarians[(size_t) index];
            const auto pluginWindow = editor.pluginWindow();
            ASSERT_NE (pluginWindow, 0u);

            if (how == HostClose::hide)
            {
                editor.hide();

                // The librarian goes with the editor's window, and only hides.
                EXPECT_TRUE (loop.runUntil ([&] { return ! host.isMapped (library); }, 5000))
                    << "the librarian stayed on the screen after its editor's window was hidden";
                EXPECT_TRUE (host.isTopLevel (library));
                EXPECT_TRUE (host.isChildOf (pluginWindow, editor.hostWindow()));

                // It opens again from the menu button, the same window as before.
                editor.show();
                loop.run (60);
                EXPECT_EQ (openLibrarian (index), library);

                editor.hide();
                EXPECT_TRUE (loop.runUntil ([&] { return ! host.isMapped (library); }, 5000));
                return;
            }

            if (how == HostClose::destroyWindowFirst)
            {
                editor.destroyWindow();
                moveShownLibrarians (index);

                EXPECT_TRUE (loop.runUntil ([&] { return ! isShown (library); }, 5000))
                    << "the librarian stayed on the screen after its editor's window was destroyed";
            }

            editor.detach();
            loop.run (60);

            // The editor and its librarian are gone, not only hidden.
            EXPECT_FALSE (host.isTopLevel (library)) << "the librarian outlived its editor";

            if (how == HostClose::detachFirst)
                EXPECT_TRUE (host.children (editor.hostWindow()).empty()) << "the editor's window outlived it";

            editor.destroyWindow();
        }

        void closeLibrarian (int index)
        {
            const auto library = librarians[(size_t) index];

            // Closed already with its editor.
            if (! isShown (library))
                return;

            // One press is enough: the plug-in handles it at once, even when
            // it had read the press from its connection during a query of its
            // own (a host's loop wakes only for data still to be read).
            ASSERT_TRUE (clickAt (host.bounds (library).getTopLeft() + Point<int> (988, 13)));
            EXPECT_TRUE (loop.runUntil ([&] { return ! host.isMapped (library); }, 5000))
                << "the librarian's close button left it on the screen; the windows shown, bottom to top:\n"
                << describeShownWindows();
            EXPECT_TRUE (host.isTopLevel (library));
            park();
        }
    };
}

TEST_F (RealXInputHostedLibrarians, ClosingEditorsAndLibrariansInAnyOrderNoLongerRaisesAnXErrorInTheHost)
{
    std::array<Step, 4> order { Step { false, 0 }, Step { false, 1 }, Step { true, 0 }, Step { true, 1 } };
    const HostClose ways[] = { HostClose::hide, HostClose::detachFirst, HostClose::destroyWindowFirst };
    int row = 0;

    do
    {
        const auto how = ways[row % 3];
        SCOPED_TRACE ("closing order " + describe (order) + "; " + describe (how));
        ++row;

        for (int i = 0; i < 2; ++i)
        {
            editors[(size_t) i] = std::make_unique<raw_vst3::EditorWindow> (*instances[(size_t) i], host, loop,
                                                                             editorPlaces[(size_t) i]);
            ASSERT_TRUE (editors[(size_t) i]->isOpen());
        }

        loop.run (100);

        for (int i = 0; i < 2; ++i)
        {
            librarians[(size_t) i] = openLibrarian (i);
            ASSERT_NE (librarians[(size_t) i], 0u) << "librarian " << i + 1 << " never showed";
        }

        // The second opens over the first: it is moved aside.
        host.move (librarians[1], host.bounds (librarians[1]).getTopLeft() + Point<int> (-300, 150));
        loop.run (60);
        expectNoXError ("opening");

        int step = 0;

        for (const auto& closing : order)
        {
            if (closing.editor)
                closeEditor (closing.instance, how);
            else
                closeLibrarian (closing.instance);

            moveShownLibrarians (++step);
            expectNoXError ("after closing " + String (closing.editor ? "editor " : "librarian ")
                             + String (closing.instance + 1));
        }

        // Every librarian is off the screen; hidden editors are closed as a
        // host closes its session, and then nothing of them is left.
        for (auto library : librarians)
            EXPECT_FALSE (isShown (library));

        for (auto& editor : editors)
            editor.reset();

        loop.run (60);
        EXPECT_TRUE (presetBankWindows().empty());
        expectNoXError ("after the last editor went");

        if (HasFatalFailure())
            return;
    }
    while (std::next_permutation (order.begin(), order.end()));
}
