#include "pages/KeyboardTestSupport.h"
#include "library/Lib_Manager_Win.h"
#include "support/RealInput.h"
#include "editor/EditorCodes.h"
#include "support/XTestConnection.h"
#include "support/ScriptedFileChooser.h"
#include "support/ShownDialogs.h"
#include "synth/FileMan.h"
#include "synth/NativeWindows.h"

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

    // The MOPHO logo of the editor clicked for real: the strip takes the keys.
    void clickTheLogo (PluginWithSynth& plugin)
    {
        auto& strip = *plugin.drawer().computerKeys;
        ASSERT_TRUE (real_input::clickAt (plugin.window->editor().getScreenPosition() + juce::Point<int> (760, 66)));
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
                ASSERT_TRUE (real_input::clickAt (fileButton->getScreenBounds().getCentre()));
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
// holds the editor, or another window of the host. The keys come back to the
// editor from there, unless the user has pressed a key or a button in that
// window since the dialog ended (toolkits note the time of each press on
// their windows), or it is another window whose toolkit notes no presses, or
// another window of the plug-in. (The dialog here is answered from a script;
// the test plays the window manager, and the editor sits in a window of the
// host, as hosts hold it.)
TEST (RealXInput, ComputerKeysNoLongerTakenBackAfterADialogFromAWindowTheUserChose)
{
    enum class Target { nothing, offTheScreen, windowHoldingTheEditor, otherHostWindow, otherPluginWindow };
    enum class UserTime { none, notedNoneYet, beforeTheDialogEnded, afterTheDialogEnded };

    struct Case
    {
        const char* what;
        Target target;
        UserTime userTime;
        bool keysComeBack;
    };

    const Case cases[] =
    {
        { "nothing has the focus",                                          Target::nothing,                UserTime::none,                  true  },
        { "a window off the screen (a window manager's own)",               Target::offTheScreen,           UserTime::none,                  true  },
        { "the window that holds the editor",                               Target::windowHoldingTheEditor, UserTime::none,                  true  },
        { "the window that holds the editor, pressed in before the dialog", Target::windowHoldingTheEditor, UserTime::beforeTheDialogEnded,  true  },
        { "the window that holds the editor, pressed in since the dialog",  Target::windowHoldingTheEditor, UserTime::afterTheDialogEnded,   false },
        { "another window, pressed in before the dialog",                   Target::otherHostWindow,        UserTime::beforeTheDialogEnded,  true  },
        { "another window, pressed in since the dialog",                    Target::otherHostWindow,        UserTime::afterTheDialogEnded,   false },
        { "another window that notes presses, none yet",                    Target::otherHostWindow,        UserTime::notedNoneYet,          true  },
        { "another window that notes no presses",                           Target::otherHostWindow,        UserTime::none,                  false },
        { "another window of the plug-in (its librarian, say)",             Target::otherPluginWindow,      UserTime::none,                  false },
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
        NativeWindows::giveKeyboardFocus (strip);
        ASSERT_TRUE (pumpUntil ([&] { return strip.hasKeyboardFocus (false) && editor.getPeer()->isFocused(); }));

        const auto target = c.target == Target::nothing ? host.root()
                          : c.target == Target::offTheScreen ? offTheScreen
                          : c.target == Target::windowHoldingTheEditor ? holder
                          : c.target == Target::otherPluginWindow ? pluginWindowHandle : other;

        if (c.userTime == UserTime::notedNoneYet)
            host.setUserTimeWindow (target, host.createWindow ({ -100, -100, 1, 1 }));

        if (c.userTime == UserTime::beforeTheDialogEnded)
        {
            host.setUserTime (target, host.serverTime());
            juce::Thread::sleep (20);
        }

        ScriptedFileChooser chooser;
        chooser.dismissNext();
        FileMan dialogs (&chooser);
        bool ended = false;

        dialogs.browse (FileMan::openMode, 1, {}, [&] (bool)
        {
            // The window manager's choice as the dialog's window goes, or the
            // user's press in a window.
            if (c.userTime == UserTime::afterTheDialogEnded)
                host.setUserTime (target, host.serverTime());

            host.focus (target);
            ended = true;
        });

        ASSERT_TRUE (pumpUntil ([&] { return ended; }));

        // Keys that stay away stay for as long as the plug-in looks.
        if (c.keysComeBack)
            pumpUntil ([&] { return editor.getPeer()->isFocused(); });
        else
            pumpMessages (NativeWindows::keyboardReturnMs + 200);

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
