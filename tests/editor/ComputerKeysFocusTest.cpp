#include "pages/KeyboardTestSupport.h"
#include "library/Lib_Manager_Win.h"
#include "support/RealInput.h"
#include "editor/EditorCodes.h"
#include "support/XTestConnection.h"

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

    juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == text)
                    return button;

            if (auto* found = findButton (*child, text))
                return found;
        }

        return nullptr;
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
// JUCE's own file dialog opens over the editor (a window manager
// gives it the keyboard focus) and the user presses its Cancel button; the
// held key needs no click first.
TEST (RealXInput, ComputerKeysNoLongerStopAfterTheFileDialogWasCancelled)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";

    EditorAside aside;
    ASSERT_TRUE (aside.windowManager->isActive());
    auto& plugin = aside.plugin;
    auto& editor = plugin.window->editor();

    auto& strip = *plugin.drawer().computerKeys;
    ASSERT_TRUE (real_input::clickAt (editor.getScreenPosition() + juce::Point<int> (760, 66)));   // the MOPHO logo
    ASSERT_TRUE (pumpUntil ([&] { return strip.hasKeyboardFocus (false); })) << "the keys went to " << whoHasTheKeys();

    auto* fileButton = plugin.main().getAppBar()->findButton (EditorButtonId::file);
    ASSERT_NE (fileButton, nullptr);

    const auto showingDialog = []
    {
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        return dialog != nullptr && dialog->isShowing() ? dialog : nullptr;
    };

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

    auto* cancel = findButton (*dialog, "Cancel");
    ASSERT_NE (cancel, nullptr);
    XTestConnection x;
    ASSERT_TRUE (pumpUntil ([&] { return x.isMapped ((unsigned long) dialog->getPeer()->getNativeHandle()); }));

    // (A press the new window missed is made again.)
    const auto cancelAt = cancel->getScreenBounds().getCentre();
    const auto dialogOpen = [] { return juce::Component::getCurrentlyModalComponent() != nullptr; };

    for (int attempt = 0; attempt < 3 && dialogOpen(); ++attempt)
    {
        ASSERT_TRUE (real_input::clickAt (cancelAt));
        pumpUntil ([&] { return ! dialogOpen(); });
    }

    ASSERT_FALSE (dialogOpen()) << "the file dialog stayed open";
    real_input::park();

    const auto played = holdZ (plugin);
    EXPECT_EQ (played.sent, Messages ({ noteOn (36, 100), noteOff (36) })) << "the keys went to " << whoHasTheKeys();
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
