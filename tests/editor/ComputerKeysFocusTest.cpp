#include "pages/KeyboardTestSupport.h"
#include "library/Lib_Manager_Win.h"
#include "support/RealInput.h"
#include "editor/EditorCodes.h"
#include "support/XTestConnection.h"
#include "support/XRecordTrace.h"
#include "support/ScriptedFileChooser.h"
#include "support/ShownDialogs.h"
#include "synth/FileMan.h"
#include "synth/DialogWindows.h"
#include "editor/KeyboardFocus.h"

using namespace keyboard_test;
using namespace testing_support;

// Whatever windows were opened and closed, a click on the editor gives the
// computer keys back to the keyboard drawer's strip, and a file dialog gives
// them back when it closes: a held key then plays its note on the simulated
// synthesizer. (RealXInput tests send real pointer and key events through the
// X server and run alone.)
namespace
{
    // The editor's window away from the screen's top left; the librarian opens
    // over it, centred on the screen.
    constexpr juce::Point<int> editorPlace { 740, 360 };

    // Z held and let go with real key events: what reached the synthesizer
    // (a note-on and a note-off, or less), and what the strip showed.
    struct Played
    {
        Messages sent;
        juce::String shown;
    };

    Played holdZ (PluginWithSynth& plugin)
    {
        auto& strip = *plugin.drawer().computerKeys;
        const auto count = [&] { return plugin.backend.sentMessages (synthOutId).size(); };

        plugin.takeSent();
        real_input::keyDown ("z");
        pumpUntil ([&] { return count() >= 1; });
        const auto shown = strip.getDisplayText();
        real_input::keyUp ("z");
        pumpUntil ([&] { return count() >= 2; });

        return { plugin.takeSent(), shown };
    }

    // The plug-in's editor away from the screen's top left, and then a
    // window manager on the display.
    struct EditorAside
    {
        EditorAside()
        {
            plugin.window->editor().setTopLeftPosition (editorPlace);
            pumpMessages (50);
            windowManager = std::make_unique<TestWindowManager>();
        }

        PluginWithSynth plugin;
        std::unique_ptr<TestWindowManager> windowManager;
    };

    juce::String whoHasTheKeys()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr ? juce::String ("nothing") : juce::String (typeid (*focused).name());
    }

    // The first item of the pop-up menu that shows (JUCE's own menus are
    // windows of their own, each item a component).
    juce::Component* firstMenuItem()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i))
                for (auto* child : window->getChildren())
                    if (juce::String (typeid (*child).name()).contains ("ItemComponent"))
                        return child;

        return nullptr;
    }

    // Where a point of a component lies on the screen, as the X server has
    // its window (JUCE's own idea of it misses a host's window that holds it).
    juce::Point<int> onScreen (juce::Component& component, juce::Point<int> point)
    {
        auto* peer = component.getPeer();
        XTestConnection x;
        return x.screenBounds ((unsigned long) peer->getNativeHandle()).getTopLeft()
                 + peer->getComponent().getLocalPoint (&component, point);
    }

    // The MOPHO logo of the editor clicked for real: the strip takes the keys.
    void clickTheLogo (PluginWithSynth& plugin)
    {
        auto& strip = *plugin.drawer().computerKeys;
        ASSERT_TRUE (real_input::clickAt (onScreen (plugin.window->editor(), { 760, 66 })));
        pumpUntil ([&] { return strip.hasKeyboardFocus (false); });
        ASSERT_TRUE (strip.hasKeyboardFocus (false)) << "the keys went to " << whoHasTheKeys();
    }

    // FILE, "Load Single Program" (JUCE's own menu, its first item clicked):
    // the file dialog opens (a window manager gives it the keyboard focus)
    // and the user presses its Cancel button.
    void openAndCancelTheFileDialog (PluginWithSynth& plugin)
    {
        auto* fileButton = plugin.main().getAppBar()->findButton (EditorButtonId::file);
        ASSERT_NE (fileButton, nullptr);

        const auto showingDialog = [] { return shownDialog<FileDialogWindow>(); };

        // (A menu that missed the press, or went, is opened and pressed again.)
        for (int attempt = 0; attempt < 3 && showingDialog() == nullptr; ++attempt)
        {
            juce::Component* firstItem = firstMenuItem();

            if (firstItem == nullptr)
            {
                ASSERT_TRUE (real_input::clickAt (onScreen (*fileButton, fileButton->getLocalBounds().getCentre())));
                ASSERT_TRUE (pumpUntil ([&] { return (firstItem = firstMenuItem()) != nullptr && firstItem->isShowing(); }));
            }

            // A press as long as a hand's: JUCE's menus read the button on a
            // timer, and take a release in their first 250 ms for the end of
            // the click that opened them.
            const auto item = firstItem->getScreenBounds().getCentre();
            ASSERT_TRUE (real_input::xdotool ({ "mousemove", juce::String (item.x), juce::String (item.y) }));
            pumpMessages (300);
            ASSERT_TRUE (real_input::xdotool ({ "mousedown", "1" }));
            pumpMessages (150);
            ASSERT_TRUE (real_input::xdotool ({ "mouseup", "1" }));
            pumpUntil ([&] { return showingDialog() != nullptr; });
        }

        auto* dialog = showingDialog();
        ASSERT_NE (dialog, nullptr) << "the file dialog never opened";

        auto* cancel = &dialog->getCancelButton();
        XTestConnection x;
        ASSERT_TRUE (pumpUntil ([&] { return x.isMapped ((unsigned long) dialog->getPeer()->getNativeHandle()); }));

        // (A press the new window missed is made again.)
        const auto cancelAt = cancel->getScreenBounds().getCentre();
        const auto dialogOpen = [&] { return showingDialog() != nullptr; };

        for (int attempt = 0; attempt < 3 && dialogOpen(); ++attempt)
        {
            ASSERT_TRUE (real_input::clickAt (cancelAt));
            pumpUntil ([&] { return ! dialogOpen(); });
        }

        ASSERT_FALSE (dialogOpen()) << "the file dialog stayed open";
    }

    // The editor in a window of a host under a window manager, beside the
    // host's main window (its editor canvas, say). Both host windows take
    // part in the focus protocol as GTK's do, and note a press of the mouse
    // as their user's time noteDelayMs after it (or never). The window that
    // holds the editor may be a utility window that belongs to the main one,
    // as Ardour's are.
    struct HostUnderWindowManager
    {
        HostUnderWindowManager (WindowManager::Kind kind, int noteDelayMs, bool utilityHolder = false)
            : windowManager (kind),
              main ({ 40, 40, 400, 300 }, noteDelayMs),
              holder ({ 700, 300, 1148, 700 }, noteDelayMs, utilityHolder ? main.window() : 0)
        {
            auto& editor = plugin.window->editor();
            const auto styleFlags = editor.getPeer()->getStyleFlags();
            editor.removeFromDesktop();
            editor.addToDesktop (styleFlags, reinterpret_cast<void*> (holder.window()));
            XTestConnection x;

            // The window manager has taken both host windows on (KWin takes its
            // time, and activates a window it takes on).
            const auto managed = [&x] (unsigned long window)
            {
                const auto list = x.windowsProperty (x.root(), "_NET_CLIENT_LIST");
                return std::find (list.begin(), list.end(), window) != list.end();
            };

            embedded = pumpUntil ([&] { return x.isMapped (editorWindow()) && managed (main.window()) && managed (holder.window()); },
                                  20000);
        }

        unsigned long editorWindow() const   { return (unsigned long) plugin.window->editor().getPeer()->getNativeHandle(); }

        // The keys are the editor's: JUCE's, and the window system's.
        bool editorHasTheKeys() const
        {
            XTestConnection x;
            return plugin.drawer().computerKeys->hasKeyboardFocus (false) && x.hasKeyboardFocusIn (editorWindow());
        }

        WindowManager windowManager;
        PluginWithSynth plugin;
        ToolkitHostWindow main, holder;
        bool embedded = false;
    };

    struct HostUnderOpenbox : HostUnderWindowManager
    {
        explicit HostUnderOpenbox (int noteDelayMs) : HostUnderWindowManager (WindowManager::Kind::openbox, noteDelayMs) {}
        const WindowManager& openbox = windowManager;
    };

    // Who heard "z", held for a moment with real key events once every event
    // before it was handled: the synthesizer (the editor had the keys), the
    // host's main window or the window that holds the editor.
    struct HeardZ
    {
        Messages synth;
        bool main = false, holder = false;
    };

    HeardZ holdZInHost (HostUnderWindowManager& host)
    {
        auto& plugin = host.plugin;
        const auto mainBefore = host.main.keysHeard(), holderBefore = host.holder.keysHeard();
        HeardZ heard;

        real_input::park();
        plugin.takeSent();
        real_input::keyDown ("z");
        pumpUntil ([&] { return host.main.keysHeard() > mainBefore || host.holder.keysHeard() > holderBefore
                                  || ! plugin.backend.sentMessages (synthOutId).empty(); });
        real_input::keyUp ("z");
        pumpUntil ([&] { return host.main.keysHeard() > mainBefore || host.holder.keysHeard() > holderBefore
                                  || plugin.backend.sentMessages (synthOutId).size() >= 2; });

        heard.synth = plugin.takeSent();
        heard.main = host.main.keysHeard() > mainBefore;
        heard.holder = host.holder.keysHeard() > holderBefore;
        return heard;
    }

    juce::String describe (const HeardZ& heard)
    {
        return "the synthesizer got " + juce::String ((int) heard.synth.size()) + " messages; the host's main window "
             + (heard.main ? "heard the key" : "did not hear it") + "; the window that holds the editor "
             + (heard.holder ? "heard it" : "did not");
    }

    // The mouse-ups the editor has heard: a click in it has been handled.
    struct ClicksHandled : juce::MouseListener
    {
        explicit ClicksHandled (juce::Component& c) : component (c)   { component.addMouseListener (this, true); }
        ~ClicksHandled() override                                      { component.removeMouseListener (this); }
        void mouseUp (const juce::MouseEvent&) override                { ++count; }

        juce::Component& component;
        int count = 0;
    };

    // The window managers the tests of the keys run under: openbox stamps its
    // focus requests with the click's time, icewm and KWin ask without a time.
    const WindowManager::Kind windowManagersForClicks[] = { WindowManager::Kind::openbox, WindowManager::Kind::icewm,
                                                            WindowManager::Kind::kwin };

    // ... and those that treat a dialog's end each their own way: openbox
    // leaves the focus where the plug-in gives it back, metacity and KWin give
    // it to the window the dialog belongs to (or another) once it has gone.
    const WindowManager::Kind windowManagersForDialogs[] = { WindowManager::Kind::openbox, WindowManager::Kind::metacity,
                                                             WindowManager::Kind::kwin };

    // The user's focus in the host's main window, as a click there gives it.
    void keysToTheHostsMainWindow (HostUnderWindowManager& host)
    {
        ASSERT_TRUE (real_input::clickAt (host.main.screenBounds().getCentre()));
        ASSERT_TRUE (pumpUntil ([&] { return host.main.hasKeyboardFocus(); })) << "the host's main window never took the keys";
        real_input::park();
    }

    // How long after the editor took the keys the user presses a key: past
    // the moment until which the plug-in once took them back.
    constexpr int keyPressAfterMs = 700;

    // The user clicks the host's main window clickAfterMs after keysTaken
    // (the moment the editor took the keys, as a click in it or a dialog's
    // end gave them), or has the window manager activate it (no press in it),
    // and presses "z" keyPressAfterMs after keysTaken: the host's window
    // hears the key, the synthesizer gets no note, and the window system's
    // focus is still there.
    enum class MainWindow { clicked, activated };

    void expectTheKeysStayWithTheMainWindow (HostUnderOpenbox& host, juce::uint32 keysTaken, int clickAfterMs,
                                             MainWindow how)
    {
        const auto since = [keysTaken] { return (int) (juce::Time::getMillisecondCounter() - keysTaken); };

        pumpMessages (juce::jmax (0, clickAfterMs - since()));

        if (how == MainWindow::clicked)
            ASSERT_TRUE (real_input::clickAt (host.main.screenBounds().getCentre()));
        else
            ASSERT_TRUE (real_input::xdotool ({ "windowactivate", juce::String ((juce::int64) host.main.window()) }));

        ASSERT_TRUE (pumpUntil ([&] { return host.main.hasKeyboardFocus(); }))
            << "the host's window never kept the keys; they went to " << whoHasTheKeys();
        real_input::park();
        pumpMessages (juce::jmax (0, keyPressAfterMs - since()));

        auto& plugin = host.plugin;
        const auto heardBefore = host.main.keysHeard();
        plugin.takeSent();
        real_input::keyDown ("z");
        pumpUntil ([&] { return host.main.keysHeard() > heardBefore || ! plugin.backend.sentMessages (synthOutId).empty(); });
        real_input::keyUp ("z");

        EXPECT_GT (host.main.keysHeard(), heardBefore) << "the keys went to " << whoHasTheKeys();
        EXPECT_EQ (plugin.takeSent(), Messages()) << "the key played on the synthesizer";
        EXPECT_TRUE (host.main.hasKeyboardFocus());
    }

    struct SoonAfter
    {
        int clickAfterMs;
        int noteDelayMs;   // negative: the host's toolkit notes no press
    };

    const SoonAfter soonAfterRows[] = { { 50, 30 }, { 100, 30 }, { 200, 30 }, { 300, 30 },
                                        { 50, -1 }, { 100, -1 }, { 200, -1 }, { 300, -1 } };

    juce::String describe (const SoonAfter& row)
    {
        return juce::String (row.clickAfterMs) + " ms after, "
             + (row.noteDelayMs < 0 ? juce::String ("the press never noted") : "the press noted " + juce::String (row.noteDelayMs) + " ms late");
    }
}

// The librarian opened with the top bar's menu button (a window manager gives
// the new window the keyboard focus), taken by its title strip and closed with
// its close button; then the drawer is opened by its handle and the editor
// page clicked, as a user does.
TEST (RealXInput, ComputerKeysNoLongerStopAfterTheLibrarianWasOpenedAndClosed)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    EditorAside aside;
    ASSERT_TRUE (aside.windowManager->isActive());
    auto& plugin = aside.plugin;
    auto& editor = plugin.window->editor();

    auto& main = plugin.main();
    ASSERT_TRUE (real_input::clickAt (main.getAppBar()->getMenuButton().getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return main.getLibrarian() != nullptr && main.getLibrarian()->isVisible(); }));

    auto& librarian = *main.getLibrarian();

    const auto at = librarian.getScreenPosition();
    ASSERT_TRUE (real_input::dragOnScreen (at + juce::Point<int> (500, 10), at + juce::Point<int> (400, 60)));

    // The close button is pressed where the drag left the window, once the
    // pointer's last moves have been heard (a loaded machine hears them late).
    auto moved = at;
    auto movedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&]
    {
        const auto now = librarian.getScreenPosition();

        if (now != moved)
        {
            moved = now;
            movedAt = juce::Time::getMillisecondCounter();
        }

        return moved != at && juce::Time::getMillisecondCounter() - movedAt >= 300;
    })) << "the librarian stayed at " << at.toString();

    ASSERT_TRUE (real_input::clickAt (moved + juce::Point<int> (988, 13)));
    ASSERT_TRUE (pumpUntil ([&] { return ! librarian.isVisible(); }));

    const auto handle = editor.getScreenPosition() + juce::Point<int> (300, KeyBrd::closedTop + 8);
    ASSERT_TRUE (real_input::dragOnScreen (handle, handle - juce::Point<int> (0, KeyBrd::closedTop - KeyBrd::openTop)));
    ASSERT_TRUE (real_input::clickAt (editor.getScreenPosition() + juce::Point<int> (760, 66)));   // the MOPHO logo

    auto& strip = *plugin.drawer().computerKeys;
    pumpUntil ([&] { return strip.hasKeyboardFocus (false); });
    real_input::park();

    const auto played = holdZ (plugin);
    EXPECT_EQ (played.sent, Messages ({ noteOn (36, 100), noteOff (36) })) << "the keys went to " << whoHasTheKeys();
    EXPECT_EQ (played.shown, "Play Chn: 1 Key: C3 Vel: 100");
}

// FILE, "Load Single Program" (JUCE's own menu, its first item clicked):
// the file dialog opens over the editor (a window manager gives it the
// keyboard focus) and the user presses its Cancel button; the held key needs
// no click first.
TEST (RealXInput, ComputerKeysNoLongerStopAfterTheFileDialogWasCancelled)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    EditorAside aside;
    ASSERT_TRUE (aside.windowManager->isActive());
    auto& plugin = aside.plugin;

    ASSERT_NO_FATAL_FAILURE (clickTheLogo (plugin));

    ASSERT_NO_FATAL_FAILURE (openAndCancelTheFileDialog (plugin));
    real_input::park();

    const auto played = holdZ (plugin);
    EXPECT_EQ (played.sent, Messages ({ noteOn (36, 100), noteOff (36) })) << "the keys went to " << whoHasTheKeys();
}

// The same dialog cancelled, then a click straight into a window of the host
// 100 ms later (its track-name field, say), which takes the keyboard focus as
// toolkits' windows do: a second later the host's window still has it, and a
// held key plays nothing on the synthesizer.
TEST (RealXInput, ComputerKeysNoLongerTakenBackFromAHostWindowClickedAfterTheFileDialog)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    // Above the editor's left end, clear of the dialog (centred on the screen).
    TestHostWindow hostWindow ({ 40, 40, 300, 200 });
    EditorAside aside;
    ASSERT_TRUE (aside.windowManager->isActive());
    auto& plugin = aside.plugin;

    ASSERT_NO_FATAL_FAILURE (clickTheLogo (plugin));

    ASSERT_NO_FATAL_FAILURE (openAndCancelTheFileDialog (plugin));
    pumpMessages (100);
    ASSERT_TRUE (real_input::clickAt ({ 190, 140 }));
    pumpMessages (1000);

    XTestConnection x;
    EXPECT_EQ (x.focusedWindow(), hostWindow.window()) << "the keys went to " << whoHasTheKeys();

    plugin.takeSent();
    real_input::keyDown ("z");
    pumpMessages (300);
    real_input::keyUp ("z");
    pumpMessages (100);
    EXPECT_EQ (plugin.takeSent(), Messages()) << "the keys went to " << whoHasTheKeys();
}

// Where a window manager may put the keyboard focus as a dialog's window goes:
// nowhere (or a window of its own, off the screen), the host's window that
// holds the editor, or another window (of the host, or of the plug-in). The
// keys come back to the editor from the first three, once, as the dialog ends;
// from another window they never do, whatever presses its toolkit noted or
// did not note. (The dialog here is answered from a script, which first moves
// the focus as the window manager does while the dialog's window goes; the
// editor sits in a window of the host, as hosts hold it.)
TEST (RealXInput, ComputerKeysNoLongerTakenBackAfterADialogFromAWindowTheUserChose)
{
    enum class Target { nothing, offTheScreen, windowHoldingTheEditor, otherHostWindow, otherPluginWindow };
    enum class UserTime { none, notedNoneYet, notedSinceTheDialogEnded };

    struct Case
    {
        const char* what;
        Target target;
        UserTime userTime;
        bool keysComeBack;
    };

    const Case cases[] =
    {
        { "nothing has the focus",                                          Target::nothing,                UserTime::none,                     true  },
        { "a window off the screen (a window manager's own)",               Target::offTheScreen,           UserTime::none,                     true  },
        { "the window that holds the editor",                               Target::windowHoldingTheEditor, UserTime::none,                     true  },
        { "another window that notes presses, none yet",                    Target::otherHostWindow,        UserTime::notedNoneYet,             false },
        { "another window, pressed in as the dialog ended",                 Target::otherHostWindow,        UserTime::notedSinceTheDialogEnded, false },
        { "another window that notes no presses",                           Target::otherHostWindow,        UserTime::none,                     false },
        { "another window of the plug-in (its librarian, say)",             Target::otherPluginWindow,      UserTime::none,                     false },
    };

    // The window manager's move as a dialog's window goes, before the
    // plug-in hears that the dialog ended.
    struct MovingFocusAsTheDialogGoes : FileChooserRunner
    {
        void launch (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                     const juce::String& filter, int flags, std::function<void (const juce::File&)> result) override
        {
            script.launch (owner, title, startFile, filter, flags, [this, result] (const juce::File& file)
            {
                windowManagersMove();
                result (file);
            });
        }

        void askYesNo (juce::Component*, const juce::String&, const juce::String&, std::function<void (bool)> answer) override
        {
            answer (false);
        }

        ScriptedFileChooser script;
        std::function<void()> windowManagersMove;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        XTestConnection host;
        ASSERT_TRUE (host.isOpen());

        PluginWithSynth plugin;
        auto& editor = plugin.window->editor();
        const auto holder = host.createWindow ({ 700, 300, editor.getWidth(), editor.getHeight() });
        const auto other = host.createWindow ({ 40, 40, 300, 200 });
        const auto offTheScreen = host.createWindow ({ -100, -100, 1, 1 });
        host.map (holder);
        host.map (other);
        host.map (offTheScreen);

        juce::Component pluginWindow;
        pluginWindow.setBounds (40, 300, 300, 200);
        pluginWindow.addToDesktop (0);
        pluginWindow.setVisible (true);
        const auto pluginWindowHandle = (unsigned long) pluginWindow.getPeer()->getNativeHandle();
        pumpUntil ([&] { return host.isMapped (pluginWindowHandle); });
        const auto styleFlags = editor.getPeer()->getStyleFlags();
        editor.removeFromDesktop();
        editor.addToDesktop (styleFlags, reinterpret_cast<void*> (holder));
        pumpUntil ([&] { return host.isMapped ((unsigned long) editor.getPeer()->getNativeHandle()); });

        auto& strip = *plugin.drawer().computerKeys;
        KeyboardFocus::give (strip);
        ASSERT_TRUE (pumpUntil ([&] { return strip.hasKeyboardFocus (false) && editor.getPeer()->isFocused(); }));

        const auto target = c.target == Target::nothing ? host.root()
                          : c.target == Target::offTheScreen ? offTheScreen
                          : c.target == Target::windowHoldingTheEditor ? holder
                          : c.target == Target::otherPluginWindow ? pluginWindowHandle : other;

        if (c.userTime == UserTime::notedNoneYet)
            host.setUserTimeWindow (target, host.createWindow ({ -100, -100, 1, 1 }));

        MovingFocusAsTheDialogGoes chooser;
        chooser.script.dismissNext();
        chooser.windowManagersMove = [&]
        {
            if (c.userTime == UserTime::notedSinceTheDialogEnded)
                host.setUserTime (target, host.serverTime());

            host.focus (target);
        };

        FileMan dialogs (&chooser);
        bool ended = false;
        dialogs.browse (FileMan::openMode, 1, {}, [&] (bool) { ended = true; });

        // The plug-in has looked once by the time the dialog's caller hears of its end.
        ASSERT_TRUE (pumpUntil ([&] { return ended; }));

        EXPECT_EQ (editor.getPeer()->isFocused(), c.keysComeBack)
            << "the window system's focus is on 0x" << juce::String::toHexString ((juce::int64) host.focusedWindow());

        if (c.keysComeBack)
            EXPECT_TRUE (strip.hasKeyboardFocus (false)) << "the keys went to " << whoHasTheKeys();

        editor.removeFromDesktop();
        host.destroy (offTheScreen);
        host.destroy (other);
        host.destroy (holder);
    }
}

// A click in the editor, then the user's click in the host's main window 50
// to 300 ms later (the window manager focuses it and asks the host's toolkit
// to take the focus, which notes the press late, or never, as Ardour's
// windows do): the keys stay in the host's window, whose key press then
// reaches the host (Ardour's transport on Space), not the synthesizer.
TEST (RealXInput, ComputerKeysNoLongerTakenFromAHostWindowClickedSoonAfterAClickInTheEditor)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    for (const auto& row : soonAfterRows)
    {
        SCOPED_TRACE (describe (row));
        HostUnderOpenbox host (row.noteDelayMs);
        ASSERT_TRUE (host.openbox.isActive());
        ASSERT_TRUE (host.embedded);

        ASSERT_NO_FATAL_FAILURE (clickTheLogo (host.plugin));
        const auto keysTaken = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (host.holder.hasKeyboardFocus()) << "the editor's window lost the keys to its host's answer to the click";

        ASSERT_NO_FATAL_FAILURE (expectTheKeysStayWithTheMainWindow (host, keysTaken, row.clickAfterMs, MainWindow::clicked));
    }
}

// The same after the plug-in's file dialog, cancelled: the keys come back to the
// editor as the dialog ends (no click needed), and a click in the host's main
// window 50 to 300 ms later keeps them there.
TEST (RealXInput, ComputerKeysNoLongerTakenFromAHostWindowClickedSoonAfterAFileDialog)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    for (const auto& row : soonAfterRows)
    {
        SCOPED_TRACE (describe (row));
        HostUnderOpenbox host (row.noteDelayMs);
        ASSERT_TRUE (host.openbox.isActive());
        ASSERT_TRUE (host.embedded);

        ASSERT_NO_FATAL_FAILURE (clickTheLogo (host.plugin));
        ASSERT_NO_FATAL_FAILURE (openAndCancelTheFileDialog (host.plugin));
        const auto keysTaken = juce::Time::getMillisecondCounter();

        auto& strip = *host.plugin.drawer().computerKeys;
        EXPECT_TRUE (pumpUntil ([&] { return strip.hasKeyboardFocus (false) && host.holder.hasKeyboardFocus(); }))
            << "the keys did not come back after the dialog; they went to " << whoHasTheKeys();

        ASSERT_NO_FATAL_FAILURE (expectTheKeysStayWithTheMainWindow (host, keysTaken, row.clickAfterMs, MainWindow::clicked));
    }
}

// A click in the editor, then another window of the host activated by the
// window manager with no press in it (its taskbar entry, Alt+Tab, a pager):
// the keys stay with it.
TEST (RealXInput, ComputerKeysNoLongerTakenFromAWindowTheWindowManagerActivatesAfterAClickInTheEditor)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    for (const int activateAfterMs : { 50, 300 })
    {
        SCOPED_TRACE (juce::String (activateAfterMs) + " ms after");
        HostUnderOpenbox host (-1);
        ASSERT_TRUE (host.openbox.isActive());
        ASSERT_TRUE (host.embedded);

        ASSERT_NO_FATAL_FAILURE (clickTheLogo (host.plugin));
        const auto keysTaken = juce::Time::getMillisecondCounter();

        ASSERT_NO_FATAL_FAILURE (expectTheKeysStayWithTheMainWindow (host, keysTaken, activateAfterMs, MainWindow::activated));
    }
}

// The bank page's grid keeps the keys once clicked (its arrows move the
// selection); a click on a control of the editor that takes no keys itself
// gives them back to the strip, and so does one on the editor's empty places.
TEST (ComputerKeysFocus, AClickOnTheEditorNoLongerLeavesTheKeysWithTheControlThatHadThem)
{
    PluginWithSynth plugin;
    auto& main = plugin.main();
    auto& strip = *plugin.drawer().computerKeys;

    main.showBankPage (true);
    auto& grid = *main.getBankPage()->grid;
    mouse::click (grid, { 60, 20 });
    ASSERT_TRUE (grid.hasKeyboardFocus (false));

    // A knob of the editor page above the bank page.
    auto& editorPage = *main.getEditorPage();
    mouse::click (editorPage, { 40, 60 });
    EXPECT_TRUE (strip.hasKeyboardFocus (false)) << "the keys stayed with " << whoHasTheKeys();

    mouse::click (grid, { 60, 20 });
    ASSERT_TRUE (grid.hasKeyboardFocus (false));
    mouse::click (main, { main.getWidth() - 60, 10 });   // the top bar's empty right end
    EXPECT_TRUE (strip.hasKeyboardFocus (false)) << "the keys stayed with " << whoHasTheKeys();
}

// A click in the editor, and 150 ms later a click in the host's main window,
// while the host's interface thread is busy for 400 ms (a session loading):
// the plug-in hears its press only after the user chose the host's window.
// JUCE's own request for the keys at a press went out without a time, which
// the server takes whenever it arrives: the plug-in took the keys from the
// window the user chose. Now every request the plug-in makes carries a time
// the user's later choice overrides, so the host's window keeps them; and a
// click in the editor alone, late or not, still gives them to the plug-in,
// also under window managers that answer the same press by focusing the
// host's window without a time (icewm, KWin), after the plug-in's request.
TEST (RealXInput, ComputerKeysNoLongerTakenFromAHostWindowClickedWhileTheHostWasLate)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    struct Row
    {
        const char* what;
        bool late, thenTheHostsWindow;
    };

    const Row rows[] = { { "a click in the editor",                                             false, false },
                         { "a click in the editor while the host is late",                      true,  false },
                         { "a click in the editor, then in the host's window, the host late",    true,  true  } };

    for (const auto kind : windowManagersForClicks)
    {
        SCOPED_TRACE (WindowManager::nameOf (kind));
        ASSERT_TRUE (WindowManager::isAvailable (kind)) << WindowManager::nameOf (kind) << " is missing: run scripts/packages.sh";
        HostUnderWindowManager host (kind, -1);
        ASSERT_TRUE (host.windowManager.isActive());
        ASSERT_TRUE (host.embedded);

        auto& editor = host.plugin.window->editor();
        ClicksHandled clicks (host.plugin.main());

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            ASSERT_NO_FATAL_FAILURE (keysToTheHostsMainWindow (host));

            const auto logo = onScreen (editor, { 760, 66 });
            const auto mainWindow = host.main.screenBounds().getCentre();
            const auto handled = clicks.count;

            if (! row.late)
            {
                ASSERT_TRUE (real_input::clickAt (logo));
            }
            else
            {
                juce::StringArray args { "mousemove", juce::String (logo.x), juce::String (logo.y), "click", "1" };

                if (row.thenTheHostsWindow)
                    args.addArray ({ "sleep", "0.15", "mousemove", juce::String (mainWindow.x), juce::String (mainWindow.y), "click", "1" });

                args.addArray ({ "sleep", row.thenTheHostsWindow ? "0.25" : "0.4" });
                ASSERT_TRUE (real_input::xdotoolWhileLate (args));
            }

            ASSERT_TRUE (pumpUntil ([&] { return clicks.count > handled; })) << "the editor never heard the click";

            if (! row.thenTheHostsWindow)
                pumpUntil ([&] { return host.editorHasTheKeys(); });

            const auto heard = holdZInHost (host);

            if (row.thenTheHostsWindow)
            {
                EXPECT_TRUE (heard.main) << describe (heard);
                EXPECT_EQ (heard.synth, Messages()) << "the key played on the synthesizer";
            }
            else
            {
                EXPECT_EQ (heard.synth, Messages ({ noteOn (36, 100), noteOff (36) })) << describe (heard);
            }
        }
    }
}

// FILE's save dialog ("Untitled"), ended with Cancel or with Save, a few
// times in a row, in a host whose window that holds the editor is a utility
// window of its main window (Ardour's): once the dialog has gone, the keys
// are the editor's again. metacity gave the focus to the host's window a
// moment after the plug-in gave the keys back (it took them in 4 of 10
// tries), and KWin focused the dialog after the plug-in's request and the
// host's main window once the dialog went (every try): the dialog named no
// window it belonged to, and nothing answered the window manager's move.
// (metacity's move is made here by the test as metacity makes it: its
// timing in a host such as Ardour does not come about in the test's host.)
// A click in the host's main window 100 ms after the dialog ended still keeps
// the keys there.
TEST (RealXInput, ComputerKeysNoLongerLeftWithTheHostAfterADialogUnderWindowManagersThatMoveTheFocus)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    enum class Then { nothing, theWindowManagerFocusesTheHostsWindow, theHostsWindowClicked };

    struct Row
    {
        const char* what;
        bool save;
        Then then;
        int tries;
    };

    const Row rows[] = { { "Cancel",                                       false, Then::nothing,                               4 },
                         { "Save",                                         true,  Then::nothing,                               4 },
                         { "Cancel, then the window manager focuses the host's window that holds the editor (metacity, at times)",
                                                                           false, Then::theWindowManagerFocusesTheHostsWindow, 2 },
                         { "Cancel, then the host's window clicked",       false, Then::theHostsWindowClicked,                 1 } };

    for (const auto kind : windowManagersForDialogs)
    {
        SCOPED_TRACE (WindowManager::nameOf (kind));
        ASSERT_TRUE (WindowManager::isAvailable (kind)) << WindowManager::nameOf (kind) << " is missing: run scripts/packages.sh";
        HostUnderWindowManager host (kind, -1, true);
        ASSERT_TRUE (host.windowManager.isActive());
        ASSERT_TRUE (host.embedded);

        auto& plugin = host.plugin;
        const auto saved = FileMan::settingsFolder().getChildFile ("Untitled.m_p");
        XTestConnection x;

        for (const auto& row : rows)
        {
            // metacity's move, made by the test, under the window manager that
            // makes none of its own as a dialog goes (it is answered once).
            if (row.then == Then::theWindowManagerFocusesTheHostsWindow && kind != WindowManager::Kind::openbox)
                continue;

            SCOPED_TRACE (row.what);
            int keysBack = 0;

            for (int attempt = 0; attempt < row.tries; ++attempt)
            {
                // The keys in the editor, as a click gives them.
                ASSERT_TRUE (real_input::clickAt (onScreen (plugin.window->editor(), { 760, 66 })));
                ASSERT_TRUE (pumpUntil ([&] { return host.editorHasTheKeys(); })) << "a click in the editor gave it no keys";

                saved.deleteFile();
                plugin.main().saveProgramToFile (ByteArray (2, (juce::uint8) 0), "Untitled");

                auto* dialog = shownDialog<FileDialogWindow>();
                ASSERT_NE (dialog, nullptr) << "the save dialog never opened";
                const auto dialogWindow = (unsigned long) dialog->getPeer()->getNativeHandle();
                ASSERT_TRUE (pumpUntil ([&] { return x.isMapped (dialogWindow) && x.hasKeyboardFocusIn (dialogWindow); }))
                    << "the dialog never had the keys";

                // (A press the new window missed is made again.)
                // (Where the X server has it: a window manager may have placed it anew.)
                auto& button = row.save ? dialog->getActionButton() : dialog->getCancelButton();

                for (int press = 0; press < 3 && shownDialog<FileDialogWindow>() != nullptr; ++press)
                {
                    ASSERT_TRUE (real_input::clickAt (onScreen (button, button.getLocalBounds().getCentre())));
                    pumpUntil ([&] { return shownDialog<FileDialogWindow>() == nullptr; });
                }

                ASSERT_EQ (shownDialog<FileDialogWindow>(), nullptr) << "the dialog stayed open";
                const auto ended = juce::Time::getMillisecondCounter();

                // The window manager has let the dialog's window go.
                ASSERT_TRUE (pumpUntil ([&]
                {
                    const auto managed = x.windowsProperty (x.root(), "_NET_CLIENT_LIST");
                    return std::find (managed.begin(), managed.end(), dialogWindow) == managed.end();
                }));

                if (row.save)
                    EXPECT_TRUE (pumpUntil ([&] { return saved.existsAsFile(); })) << "Save wrote no file";

                if (row.then == Then::theWindowManagerFocusesTheHostsWindow)
                    x.activateAsWindowManager (host.holder.window());

                if (row.then == Then::theHostsWindowClicked)
                {
                    pumpMessages (juce::jmax (0, 100 - (int) (juce::Time::getMillisecondCounter() - ended)));
                    ASSERT_TRUE (real_input::clickAt (host.main.screenBounds().getCentre()));
                    ASSERT_TRUE (pumpUntil ([&] { return host.main.hasKeyboardFocus(); }));
                    const auto heard = holdZInHost (host);
                    EXPECT_TRUE (heard.main) << describe (heard);
                    EXPECT_EQ (heard.synth, Messages()) << "the key played on the synthesizer";
                    continue;
                }

                const auto heard = holdZInHost (host);

                if (heard.synth == Messages ({ noteOn (36, 100), noteOff (36) }))
                    ++keysBack;
                else
                    ADD_FAILURE() << "try " << (attempt + 1) << ": " << describe (heard);
            }

            if (row.then != Then::theHostsWindowClicked)
                EXPECT_EQ (keysBack, row.tries);
        }

        saved.deleteFile();
    }
}

// A click in the editor, the keys elsewhere (in the host's main window):
// what the plug-in asks of the X server about the keyboard focus, as the
// server took it. There was JUCE's own request without a time (the server
// takes it whenever it arrives, also after a later choice of the user's),
// then the plug-in's stamped one, which the server then refused as done.
// Now there is one request, stamped a millisecond after the press (or with
// the press's own time while the server's clock is still there).
TEST (RealXInput, AClickInTheEditorNoLongerSendsAnUntimedFocusRequest)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    HostUnderOpenbox host (-1);
    ASSERT_TRUE (host.openbox.isActive());
    ASSERT_TRUE (host.embedded);
    ClicksHandled clicks (host.plugin.main());

    for (int click = 0; click < 3; ++click)
    {
        SCOPED_TRACE ("click " + juce::String (click + 1));
        ASSERT_NO_FATAL_FAILURE (keysToTheHostsMainWindow (host));

        XRecordTrace trace;
        ASSERT_TRUE (trace.isRecording());
        const auto handled = clicks.count;
        ASSERT_TRUE (real_input::clickAt (onScreen (host.plugin.window->editor(), { 760, 66 })));
        ASSERT_TRUE (pumpUntil ([&] { return clicks.count > handled && host.editorHasTheKeys(); }));
        trace.stop();

        ASSERT_EQ (trace.pressTimes().size(), 1u);
        const auto pressed = trace.pressTimes().front();
        const auto requests = trace.focusRequestsOf (host.editorWindow());
        ASSERT_EQ (requests.size(), 1u) << "the plug-in asked " << (int) requests.size() << " times";
        EXPECT_EQ (requests.front().window, host.editorWindow());
        EXPECT_NE (requests.front().time, 0u) << "untimed";
        EXPECT_GE (requests.front().time, pressed);
        EXPECT_LE (requests.front().time, pressed + 1) << "later than a choice the user makes after the press";
    }
}
