#include "pages/KeyboardTestSupport.h"
#include "editor/EditorCodes.h"
#include "library/LibClass.h"
#include "library/LibraryCodes.h"
#include "library/Lib_Manager_Win.h"
#include "support/RealInput.h"
#include "support/ShownDialogs.h"
#include "support/XTestConnection.h"
#include "synth/DialogWindows.h"
#include "synth/FileMan.h"

using namespace keyboard_test;
using namespace testing_support;

// The editor and its librarian window while a dialog of the plug-in shows:
// presses through the windows' peers, keys to the component that has the
// keyboard in each, the plug-in's own dialog windows on the test display.
// (These tests give the editor's and the librarian's windows the display's
// keyboard focus, as a window manager would: they run alone.)
namespace
{
    // Whether a point of the screen lies under a window of the plug-in's own
    // dialogs or questions.
    bool underADialog (juce::Point<int> onScreen)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<AnsweringWindow*> (desktop.getComponent (i)))
                if (window->isShowing() && window->getScreenBounds().expanded (8).contains (onScreen))
                    return true;

        return false;
    }

    // A switch of the editor page on the screen that no dialog covers.
    QelCont* uncoveredSwitch (MainComp& main)
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;

        for (auto* control : main.getEditorPage()->controls)
        {
            if (control == nullptr || control->getStyle() != QelContStyle::smallSwitch || ! control->isShowing())
                continue;

            const auto at = control->localPointToGlobal (juce::Point<int> (10, control->getHeight() / 2));

            if (screen.reduced (8).contains (at) && ! underADialog (at))
                return control;
        }

        return nullptr;
    }

    // Counts the releases of the mouse that reach a window's content (a press
    // on a window that another covers there reaches the one in front).
    struct Releases : juce::MouseListener
    {
        explicit Releases (juce::Component& c) : content (c)   { content.addMouseListener (this, true); }
        ~Releases() override                                     { content.removeMouseListener (this); }
        void mouseUp (const juce::MouseEvent&) override          { ++count; }

        juce::Component& content;
        int count = 0;
    };

    Bytes editBytes (RavlexAudioProcessor& processor)
    {
        const auto record = processor.getHostPresetBank().copyCurrent();
        return Bytes (record.begin(), record.end());
    }

    void pressCentre (juce::Component& target)
    {
        mouse::click (target, target.getLocalBounds().getCentre());
        pumpPostedMessages();
    }

    template <typename WindowType>
    WindowType* waitForDialog()
    {
        pumpUntil ([] { return shownDialog<WindowType>() != nullptr; });
        return shownDialog<WindowType>();
    }
}

// With JUCE's modal state gone from the plug-in's dialogs, the editor and the
// librarian window took every press and key while a dialog showed: a switch
// toggled, the bank page opened, the librarian turned its page, the computer
// keys played. Now both windows hold still while a dialog of the instance
// shows (a file dialog of either window, its overwrite question, FileMan's own
// question), a press on either brings the dialog to the front with the keys,
// and once the dialog has gone the same presses act.
TEST (HeldWindows, TheEditorAndTheLibrarianNoLongerActWhileADialogShows)
{
    PluginWithSynth plugin;
    auto& main = plugin.main();
    auto& processor = *plugin.processor;
    main.openLibrarian();
    ASSERT_TRUE (pumpUntil ([&] { return main.getLibrarian() != nullptr && main.getLibrarian()->isShowing(); }));
    auto& librarian = *main.getLibrarian();
    auto& content = librarian.getContent();
    librarian.setTopLeftPosition (main.getScreenBounds().getRight() + 2, 0);   // beside the editor, its tabs clear of the dialogs

    const auto existing = FileMan::settingsFolder().getChildFile ("Existing.m_p");
    ASSERT_TRUE (existing.getParentDirectory().createDirectory());
    ASSERT_TRUE (existing.replaceWithText ("a program"));

    // The editor's FILE > "Save ...", with a name typed and Save pressed.
    const auto openEditorsSave = [&] (const juce::String& name) -> FileDialogWindow*
    {
        main.saveProgramToFile (ByteArray(), "Pad");
        auto* dialog = waitForDialog<FileDialogWindow>();

        if (dialog != nullptr && name.isNotEmpty())
        {
            dialog->getBrowser().setFileName (name);
            dialog->getActionButton().triggerClick();
        }

        return dialog;
    };

    struct Dialog
    {
        const char* what;
        std::function<AnsweringWindow*()> open;   // the window to answer first
        std::function<void (AnsweringWindow&)> close;
    };

    const auto cancelFileDialog = [] (AnsweringWindow& window)
    {
        if (auto* dialog = dynamic_cast<FileDialogWindow*> (&window))
            dialog->getCancelButton().triggerClick();
    };

    const Dialog dialogs[] =
    {
        { "the editor's save dialog", [&]() -> AnsweringWindow* { return openEditorsSave ({}); }, cancelFileDialog },
        { "the overwrite question of the editor's save dialog",
          [&]() -> AnsweringWindow*
          {
              auto* dialog = openEditorsSave (existing.getFileName());
              pumpUntil ([&] { return dialog != nullptr && dialog->getOverwriteQuestion() != nullptr
                                          && dialog->getOverwriteQuestion()->isShowing(); });
              return dialog != nullptr ? dialog->getOverwriteQuestion() : nullptr;
          },
          [&] (AnsweringWindow& question)
          {
              dynamic_cast<QuestionWindow&> (question).getNoButton().triggerClick();

              if (auto* dialog = shownDialog<FileDialogWindow>())
                  dialog->getCancelButton().triggerClick();
          } },
        { "FileMan's question about the name with its extension",
          [&]() -> AnsweringWindow*
          {
              openEditorsSave (existing.getFileNameWithoutExtension());
              return waitForDialog<QuestionWindow>();
          },
          [] (AnsweringWindow& question) { dynamic_cast<QuestionWindow&> (question).getNoButton().triggerClick(); } },
        { "the librarian's LOAD dialog",
          [&]() -> AnsweringWindow*
          {
              // LOAD > "From Library File".
              content.showLibraryPage();
              content.getLibraryPage()->loadMenuChosen (LibraryLoadMenu::libraryFile);
              return waitForDialog<FileDialogWindow>();
          },
          cancelFileDialog },
    };

    auto& strip = *plugin.drawer().computerKeys;
    auto& libraryStrip = content.getKeyPlayer();
    auto& bankButton = *main.getAppBar()->findButton (EditorButtonId::bank);
    QelCont* toggle = nullptr;
    Releases editorReleases (main), librarianReleases (content);

    const auto otherTab = [&]() -> LibBut& { return content.getPageTitle() == "LIBRARY" ? content.getPresetBankTab()
                                                                                        : content.getLibraryTab(); };

    struct Press
    {
        const char* what;
        Releases* reaches;   // null for a key
        std::function<void()> act;
    };

    const Press presses[] =
    {
        { "an editor switch",          &editorReleases,    [&] { mouse::click (*toggle, { 10, toggle->getHeight() / 2 }); pumpPostedMessages(); } },
        { "the top bar's BANK",        &editorReleases,    [&] { pressCentre (bankButton); } },
        { "a librarian tab",           &librarianReleases, [&] { pressCentre (otherTab()); } },
        { "Z in the editor",           nullptr,            [&] { strip.grabKeyboardFocus();
                                                                 main.getPeer()->handleKeyPress (juce::KeyPress ('z'));
                                                                 pumpPostedMessages(); } },
        { "Z in the librarian",        nullptr,            [&] { libraryStrip.grabKeyboardFocus();
                                                                 librarian.getPeer()->handleKeyPress (juce::KeyPress ('z'));
                                                                 pumpPostedMessages(); } },
    };

    for (const auto& dialog : dialogs)
    {
        SCOPED_TRACE (dialog.what);
        juce::Component::SafePointer<AnsweringWindow> front (dialog.open());
        ASSERT_NE (front, nullptr);
        pumpMessages (20);
        plugin.takeSent();
        toggle = uncoveredSwitch (main);
        ASSERT_NE (toggle, nullptr) << "a dialog covers every switch of the editor";
        ASSERT_FALSE (underADialog (bankButton.getScreenBounds().getCentre()));
        ASSERT_FALSE (underADialog (otherTab().getScreenBounds().getCentre()));

        for (const auto& press : presses)
        {
            SCOPED_TRACE (press.what);
            const auto editBefore = editBytes (processor);
            const auto bankPageBefore = main.bankPageShown;
            const auto titleBefore = content.getPageTitle();

            // The user went to the librarian's window meanwhile: the dialog
            // no longer has the keys when the press comes.
            if (press.reaches != nullptr)
                libraryStrip.grabKeyboardFocus();

            const auto releasesBefore = press.reaches != nullptr ? press.reaches->count : 0;
            press.act();

            if (press.reaches != nullptr)
                EXPECT_EQ (press.reaches->count, releasesBefore + 1) << "the press never reached its window";

            EXPECT_EQ (editBytes (processor), editBefore);
            EXPECT_EQ (main.bankPageShown, bankPageBefore);
            EXPECT_EQ (content.getPageTitle(), titleBefore);
            EXPECT_EQ (plugin.takeSent(), Messages()) << "the press or key reached the synthesizer";
            ASSERT_TRUE (front != nullptr && front->isShowing());

            if (press.reaches != nullptr)
                EXPECT_TRUE (pumpUntil ([&] { return front->hasKeyboardFocus (true); }))
                    << "the dialog did not come to the front with the keys";
        }

        dialog.close (*front);
        ASSERT_TRUE (pumpUntil ([] { return numShownMenusAndDialogs() == 0; }));
        pumpPostedMessages();

        // The same presses act again.
        const auto editBefore = editBytes (processor);
        const auto titleBefore = content.getPageTitle();
        presses[0].act();
        EXPECT_NE (editBytes (processor), editBefore) << "the switch stayed as it was after the dialog";
        presses[2].act();
        EXPECT_NE (content.getPageTitle(), titleBefore) << "the tab did nothing after the dialog";
        plugin.takeSent();
    }
}

// Only the instance whose editor or librarian opened the dialog holds still:
// another instance of the plug-in in the same process (on another track of
// the host) takes its presses and keys as before.
TEST (HeldWindows, AnotherInstanceOfThePlugInActsWhileOnesDialogShows)
{
    PluginWithSynth held, other;
    other.window->editor().setTopLeftPosition (held.main().getScreenBounds().getRight() + 2, 0);
    pumpMessages (20);

    held.main().saveProgramToFile (ByteArray(), "Pad");
    auto* dialog = waitForDialog<FileDialogWindow>();
    ASSERT_NE (dialog, nullptr);
    pumpMessages (20);
    held.takeSent();
    other.takeSent();

    for (auto* plugin : { &held, &other })
    {
        const bool isHeld = plugin == &held;
        SCOPED_TRACE (isHeld ? "the instance with the dialog" : "the other instance");
        auto& main = plugin->main();
        auto* toggle = uncoveredSwitch (main);
        ASSERT_NE (toggle, nullptr);

        Releases releases (main);
        const auto editBefore = editBytes (*plugin->processor);
        mouse::click (*toggle, { 10, toggle->getHeight() / 2 });
        pumpPostedMessages();
        EXPECT_EQ (releases.count, 1) << "the press never reached the editor";
        EXPECT_EQ (editBytes (*plugin->processor) == editBefore, isHeld);

        plugin->takeSent();
        plugin->drawer().computerKeys->grabKeyboardFocus();
        main.getPeer()->handleKeyPress (juce::KeyPress ('z'));
        pumpPostedMessages();
        EXPECT_EQ (plugin->takeSent() == Messages(), isHeld) << "what the key played";
    }

    dialog->getCancelButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([] { return numShownMenusAndDialogs() == 0; }));
}

//==============================================================================
namespace
{
    // Where a point of a component lies on the screen, as the X server has
    // its window (a window manager's frame may hold it).
    juce::Point<int> onScreen (juce::Component& component, juce::Point<int> point)
    {
        auto* peer = component.getPeer();
        XTestConnection x;
        return x.screenBounds ((unsigned long) peer->getNativeHandle()).getTopLeft()
                 + peer->getComponent().getLocalPoint (&component, point);
    }

    juce::Rectangle<int> screenArea (juce::Component& window)
    {
        XTestConnection x;
        return x.screenBounds ((unsigned long) window.getPeer()->getNativeHandle());
    }

    // With real presses and keys under a window manager: while a file dialog
    // of the editor or of the librarian shows, a press on a switch of the
    // editor and on a tab of the librarian window changes nothing; the escape
    // key, with the caret in the dialog's file-name box, cancels it;
    // afterwards the same presses act.
    void pressEditorAndLibrarianWhileDialogsShow()
    {
        PluginWithSynth plugin;
        auto& main = plugin.main();
        auto& processor = *plugin.processor;
        plugin.window->editor().setTopLeftPosition (760, 380);
        main.openLibrarian();
        ASSERT_TRUE (pumpUntil ([&] { return main.getLibrarian() != nullptr && main.getLibrarian()->isShowing(); }));
        auto& librarian = *main.getLibrarian();
        auto& content = librarian.getContent();
        librarian.setTopLeftPosition (0, 0);

        XTestConnection x;
        ASSERT_TRUE (pumpUntil ([&] { return x.isMapped ((unsigned long) librarian.getPeer()->getNativeHandle())
                                              && screenArea (librarian).getTopLeft().y < 100; }));

        Releases editorReleases (main), librarianReleases (content);
        const auto clickAndWait = [] (juce::Point<int> at, Releases& releases)
        {
            const auto before = releases.count;
            ASSERT_TRUE (real_input::clickAt (at));
            ASSERT_TRUE (pumpUntil ([&] { return releases.count > before; })) << "the click never arrived";
            pumpPostedMessages();
        };

        struct Row
        {
            const char* what;
            std::function<void()> open;
        };

        const Row rows[] =
        {
            { "the editor's save dialog",    [&] { main.saveProgramToFile (ByteArray(), "Pad"); } },
            { "the librarian's LOAD dialog", [&] { content.showLibraryPage();
                                                   content.getLibraryPage()->loadMenuChosen (LibraryLoadMenu::libraryFile); } },
        };

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);
            row.open();
            ASSERT_TRUE (pumpUntil ([] { return shownDialog<FileDialogWindow>() != nullptr; }));
            auto& dialog = *shownDialog<FileDialogWindow>();
            ASSERT_TRUE (pumpUntil ([&] { return x.isMapped ((unsigned long) dialog.getPeer()->getNativeHandle())
                                                  && dialog.hasKeyboardFocus (true); }));

            // A switch of the editor and the librarian's other tab, where no other window covers them.
            const auto covered = [&] (juce::Point<int> p) { return screenArea (dialog).expanded (8).contains (p)
                                                                    || screenArea (librarian).expanded (8).contains (p); };
            QelCont* toggle = nullptr;

            for (auto* control : main.getEditorPage()->controls)
                if (control != nullptr && control->getStyle() == QelContStyle::smallSwitch && control->isShowing()
                     && ! covered (onScreen (*control, { 10, control->getHeight() / 2 })))
                    toggle = control;

            ASSERT_NE (toggle, nullptr) << "every switch of the editor is covered";
            const auto switchAt = onScreen (*toggle, { 10, toggle->getHeight() / 2 });
            auto& tab = content.getPageTitle() == "LIBRARY" ? content.getPresetBankTab() : content.getLibraryTab();
            const auto tabAt = onScreen (tab, tab.getLocalBounds().getCentre());
            ASSERT_FALSE (screenArea (dialog).contains (tabAt));

            const auto editBefore = editBytes (processor);
            const auto titleBefore = content.getPageTitle();
            plugin.takeSent();

            ASSERT_NO_FATAL_FAILURE (clickAndWait (switchAt, editorReleases));
            EXPECT_EQ (editBytes (processor), editBefore) << "the switch toggled";
            ASSERT_NO_FATAL_FAILURE (clickAndWait (tabAt, librarianReleases));
            EXPECT_EQ (content.getPageTitle(), titleBefore) << "the tab turned the page";
            EXPECT_EQ (plugin.takeSent(), Messages());
            ASSERT_TRUE (dialog.isShowing());

            // The caret in the file-name box, and the escape key.
            juce::TextEditor* nameBox = nullptr;

            for (auto* child : dialog.getBrowser().getChildren())
                if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                    nameBox = box;

            ASSERT_NE (nameBox, nullptr);
            ASSERT_TRUE (real_input::clickAt (onScreen (*nameBox, nameBox->getLocalBounds().getCentre())));
            ASSERT_TRUE (pumpUntil ([&] { return nameBox->hasKeyboardFocus (false); })) << "the file-name box never took the keys";
            ASSERT_TRUE (real_input::xdotool ({ "key", "Escape" }));
            EXPECT_TRUE (pumpUntil ([] { return numShownMenusAndDialogs() == 0; })) << "the escape key left the dialog open";
            real_input::park();

            if (numShownMenusAndDialogs() != 0)
            {
                dialog.getCancelButton().triggerClick();
                ASSERT_TRUE (pumpUntil ([] { return numShownMenusAndDialogs() == 0; }));
            }

            pumpPostedMessages();

            // The same presses act.
            const auto editAfter = editBytes (processor);
            const auto titleAfter = content.getPageTitle();
            ASSERT_NO_FATAL_FAILURE (clickAndWait (switchAt, editorReleases));
            EXPECT_TRUE (pumpUntil ([&] { return editBytes (processor) != editAfter; })) << "the switch did nothing after the dialog";
            ASSERT_NO_FATAL_FAILURE (clickAndWait (tabAt, librarianReleases));
            EXPECT_NE (content.getPageTitle(), titleAfter) << "the tab did nothing after the dialog";
            plugin.takeSent();
        }
    }
}

TEST (RealXInput, TheEditorAndTheLibrarianNoLongerActWhileADialogShows)
{
    ASSERT_TRUE (real_input::isAvailable()) << "xdotool is missing: run scripts/packages.sh";
    ASSERT_TRUE (Openbox::isAvailable()) << "openbox is missing: run scripts/packages.sh";

    {
        SCOPED_TRACE ("openbox");
        Openbox openbox;
        ASSERT_TRUE (openbox.isActive());
        pressEditorAndLibrarianWhileDialogsShow();
    }

    {
        SCOPED_TRACE ("the tests' least window manager");
        TestWindowManager windowManager;
        ASSERT_TRUE (windowManager.isActive());
        pressEditorAndLibrarianWhileDialogsShow();
    }
}
