#include "pages/KeyboardTestSupport.h"
#include "support/RealInput.h"
#include "support/ShownDialogs.h"
#include "support/XTestConnection.h"
#include "synth/DialogWindows.h"
#include "library/Lib_Manager_Win.h"

using namespace keyboard_test;
using namespace testing_support;

// Where the plug-in's file dialog stands among the windows on the screen,
// under a real window manager (openbox): the editor in a window of a host
// beside the host's main window, and another application's window. (Real
// input: these tests run alone, the pointer is the display's.)
namespace
{
    // Where a component lies on the screen as the X server has its window.
    juce::Rectangle<int> onScreen (juce::Component& component)
    {
        auto* peer = component.getPeer();
        XTestConnection x;
        return component.getLocalBounds()
                 + x.screenBounds ((unsigned long) peer->getNativeHandle()).getTopLeft()
                 + peer->getComponent().getLocalPoint (&component, juce::Point<int>());
    }

    // Openbox on the display, then the plug-in with its librarian's window open.
    struct LibrarianShown
    {
        LibrarianShown()
        {
            main.openLibrarian();

            if (main.getLibrarian() != nullptr)
                window = (unsigned long) main.getLibrarian()->getPeer()->getNativeHandle();
        }

        bool isOnScreen()   { return openbox.isActive() && window != 0 && pumpUntil ([&] { return x.isMapped (window); }); }

        Lib_Manager_Win& librarian()   { return *main.getLibrarian(); }

        Openbox openbox;
        PluginWithSynth plugin;
        MainComp& main = plugin.main();
        XTestConnection x;
        unsigned long window = 0;
    };
}

// FILE's save dialog, opened from the editor in a host's window: it belongs
// to that window (transient for it), stands centred over the editor and is
// not kept above every window (_NET_WM_STATE_ABOVE): an application the user
// activates afterwards comes above it. The dialog once stood above every
// application, centred on the screen, belonging to no window.
TEST (RealXInput, TheFileDialogNoLongerStaysAboveAnApplicationTheUserActivates)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    Openbox openbox;
    ASSERT_TRUE (openbox.isActive());

    PluginWithSynth plugin;
    ToolkitHostWindow main ({ 40, 40, 400, 300 }, -1);
    ToolkitHostWindow holder ({ 500, 200, 1148, 700 }, -1);

    auto& editor = plugin.window->editor();
    const auto styleFlags = editor.getPeer()->getStyleFlags();
    editor.removeFromDesktop();
    editor.addToDesktop (styleFlags, reinterpret_cast<void*> (holder.window()));
    XTestConnection x;
    ASSERT_TRUE (pumpUntil ([&] { return x.isMapped ((unsigned long) editor.getPeer()->getNativeHandle()); }));

    // Another application's window where the dialog will open, partly.
    ToolkitHostWindow other ({ 1250, 700, 500, 300 }, -1);
    ASSERT_TRUE (pumpUntil ([&] { return other.hasKeyboardFocus(); }));

    plugin.main().saveProgramToFile (ByteArray (2, (juce::uint8) 0), "Untitled");
    auto* dialog = shownDialog<FileDialogWindow>();
    ASSERT_NE (dialog, nullptr) << "the save dialog never opened";
    const auto dialogWindow = (unsigned long) dialog->getPeer()->getNativeHandle();
    ASSERT_TRUE (pumpUntil ([&] { return x.isMapped (dialogWindow) && x.hasKeyboardFocusIn (dialogWindow); }));

    EXPECT_EQ (x.windowProperty (dialogWindow, "WM_TRANSIENT_FOR"), holder.window());
    EXPECT_FALSE (x.atomsProperty (dialogWindow, "_NET_WM_STATE").contains ("_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE (x.isAbove (dialogWindow, holder.window()));

    const auto dialogArea = x.screenBounds (dialogWindow);
    const auto editorArea = onScreen (editor);
    EXPECT_LE (dialogArea.getCentre().getDistanceFrom (editorArea.getCentre()), 2)
        << "the dialog at " << dialogArea.toString() << ", the editor at " << editorArea.toString();

    // The user activates the other application: a click on its part that the
    // dialog leaves free.
    const auto free = other.screenBounds().getBottomRight() - juce::Point<int> (20, 20);
    ASSERT_FALSE (dialogArea.contains (free));
    ASSERT_TRUE (real_input::clickAt (free));
    ASSERT_TRUE (pumpUntil ([&] { return other.hasKeyboardFocus(); }));
    pumpUntil ([&] { return x.isAbove (other.window(), dialogWindow); });

    EXPECT_TRUE (x.isAbove (other.window(), dialogWindow)) << "the dialog stayed above the application the user activated";

    dialog->getCancelButton().triggerClick();
    pumpUntil ([] { return shownDialog<FileDialogWindow>() == nullptr; });
    editor.removeFromDesktop();
}

// A dialog the librarian opens (its PRESET BANK page's "Save bank") belongs
// to the librarian's window and stands centred over the page; it once
// belonged to no window and stood centred on the screen.
TEST (RealXInput, TheLibrariansFileDialogNoLongerBelongsToNoWindow)
{
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    LibrarianShown shown;
    ASSERT_TRUE (shown.isOnScreen());
    auto& x = shown.x;
    const auto librarianWindow = shown.window;

    auto* page = shown.librarian().getContent().getPresetBankPage();
    ASSERT_NE (page, nullptr);
    page->saveBankFile();

    auto* dialog = shownDialog<FileDialogWindow>();
    ASSERT_NE (dialog, nullptr) << "the save dialog never opened";
    const auto dialogWindow = (unsigned long) dialog->getPeer()->getNativeHandle();
    ASSERT_TRUE (pumpUntil ([&] { return x.isMapped (dialogWindow); }));

    EXPECT_EQ (x.windowProperty (dialogWindow, "WM_TRANSIENT_FOR"), librarianWindow);
    EXPECT_LE (x.screenBounds (dialogWindow).getCentre().getDistanceFrom (onScreen (*page).getCentre()), 2)
        << "the dialog at " << x.screenBounds (dialogWindow).toString() << ", the page at " << onScreen (*page).toString();

    dialog->getCancelButton().triggerClick();
    pumpUntil ([] { return shownDialog<FileDialogWindow>() == nullptr; });
}

// The librarian's window stays on top of the others: a dialog that belonged
// to it or to the editor's window, and was no longer kept on top, opened
// behind it where the two overlap, unseen while the librarian held still
// for it. While the librarian shows, a dialog stands above it.
TEST (RealXInput, ADialogNoLongerOpensBehindTheLibrariansWindow)
{
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    LibrarianShown shown;
    ASSERT_TRUE (shown.isOnScreen());
    auto& x = shown.x;
    const auto librarianWindow = shown.window;

    struct Row
    {
        const char* what;
        std::function<void()> open;
    };

    const Row rows[] =
    {
        { "the librarian's save dialog", [&] { shown.librarian().getContent().getPresetBankPage()->saveBankFile(); } },
        { "the editor's save dialog",    [&] { shown.main.saveProgramToFile (ByteArray (2, (juce::uint8) 0), "Untitled"); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.open();
        auto* dialog = shownDialog<FileDialogWindow>();
        ASSERT_NE (dialog, nullptr) << "the dialog never opened";
        const auto dialogWindow = (unsigned long) dialog->getPeer()->getNativeHandle();
        ASSERT_TRUE (pumpUntil ([&] { return x.isMapped (dialogWindow); }));
        ASSERT_TRUE (x.screenBounds (dialogWindow).intersects (x.screenBounds (librarianWindow)));

        pumpUntil ([&] { return x.isAbove (dialogWindow, librarianWindow); });
        EXPECT_TRUE (x.isAbove (dialogWindow, librarianWindow)) << "the dialog stands behind the librarian";

        dialog->getCancelButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([] { return shownDialog<FileDialogWindow>() == nullptr; }));
        pumpPostedMessages();
    }
}
