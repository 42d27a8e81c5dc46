#include <gtest/gtest.h>
#include "synth/FileMan.h"
#include "synth/Bank_Program.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedFileChooser.h"
#include "support/ShownDialogs.h"
#include "support/TestHome.h"
#include <optional>

using namespace juce;

namespace
{
    constexpr int openFlags = FileBrowserComponent::openMode | FileBrowserComponent::canSelectFiles;
    constexpr int saveFlags = FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                            | FileBrowserComponent::warnAboutOverwriting;

    struct DialogResult
    {
        bool called = false;
        bool chosen = false;
    };

    std::function<void (bool)> recordInto (DialogResult& result)
    {
        return [&result] (bool chosen)
        {
            result.called = true;
            result.chosen = chosen;
        };
    }

    bool waitFor (const DialogResult& result)
    {
        return testing_support::pumpUntil ([&result] { return result.called; }, 2000);
    }

    struct FileDialogs : ::testing::Test
    {
        FileDialogs()
        {
            testing_support::freshSettingsFolder();
            folder.deleteRecursively();
            folder.createDirectory();
        }

        ~FileDialogs() override { folder.deleteRecursively(); }

        // The name a save dialog suggests for name: suggested, in the settings
        // folder; the folder itself when nothing is left of the name.
        void expectSuggested (const String& name, const String& suggested)
        {
            SCOPED_TRACE (name);
            EXPECT_EQ (FileMan::legalFileName (name), suggested);

            DialogResult result;
            files.browse (FileMan::saveMode, 101, name, recordInto (result));
            ASSERT_TRUE (waitFor (result));
            const auto start = chooser.dialogs.back().startFile;

            if (suggested.isEmpty())
            {
                EXPECT_EQ (start, FileMan::settingsFolder());
            }
            else
            {
                EXPECT_EQ (start.getParentDirectory(), FileMan::settingsFolder());
                EXPECT_EQ (start.getFileName(), suggested);
            }
        }

        File folder { File::getSpecialLocation (File::userHomeDirectory).getChildFile ("dialog-files") };
        ScriptedFileChooser chooser;
        FileMan files { &chooser };
    };
}

TEST_F (FileDialogs, EveryDialogTypeHasItsTitleFilterStartAndFlags)
{
    const struct { int type; const char* title; const char* filter; bool save; } table[] =
    {
        {   1, "Load Single Mopho Program",    "*.m_p;*.syx", false },
        {   2, "Load Mopho Main Settings",     "*.m_m;*.syx", false },
        {   3, "Load Mopho Program Bank",      "*.m_b;*.syx", false },
        {   4, "Load Program Library",         "*.m_l",       false },
        {   5, "Load Sequence Templates",      "*.m_s",       false },
        {   6, "Load Mopho Data",              "*.mph",       false },
        {   7, "Load Sysex File",              "*.syx",       false },
        {  10, "Load FX Preset Bank",          "*.fxb",       false },
        {  11, "Load FX Preset",               "*.fxp",       false },
        { 101, "Save Mopho Program",           "*.m_p;*.syx", true },
        { 102, "Save Mopho Main Settings",     "*.m_m;*.syx", true },
        { 103, "Save Mopho Program Bank",      "*.m_b;*.syx", true },
        { 104, "Save Mopho Program Library",   "*.m_l",       true },
        { 105, "Save Sequence Templates",      "*.m_s",       true },
        { 106, "Save Mopho Data",              "*.mph",       true },
        { 110, "Save FX Preset Bank",          "*.fxb",       true },
        { 111, "Save FX Preset",               "*.fxp",       true },
        { 200, "Create Cubase Patchname File", "*.txt",       true },
        { 201, "Create Cakewalk Instrument",   "*.ins",       true },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.type);
        chooser.dialogs.clear();
        DialogResult result;

        files.browse (row.save ? FileMan::saveMode : FileMan::openMode, row.type, "My Sound", recordInto (result));
        ASSERT_TRUE (waitFor (result));
        EXPECT_FALSE (result.chosen);

        ASSERT_EQ (chooser.dialogs.size(), 1u);
        const auto& dialog = chooser.dialogs.front();
        EXPECT_EQ (dialog.title, row.title);
        EXPECT_EQ (dialog.filter, row.filter);
        EXPECT_EQ (dialog.flags, row.save ? saveFlags : openFlags);
        EXPECT_EQ (dialog.startFile, row.save ? FileMan::settingsFolder().getChildFile ("My Sound")
                                              : FileMan::settingsFolder());
    }

    // An unknown type keeps the last title and offers every file.
    DialogResult result;
    files.browse (FileMan::openMode, 55, {}, recordInto (result));
    ASSERT_TRUE (waitFor (result));
    EXPECT_EQ (chooser.dialogs.back().title, "Create Cakewalk Instrument");
    EXPECT_EQ (chooser.dialogs.back().filter, "*");
    EXPECT_TRUE (files.getPatterns().isEmpty());
}

TEST_F (FileDialogs, ChoosingDismissingAndUnknownModes)
{
    const auto chosenFile = folder.getChildFile ("sound.m_p");

    chooser.chooseNext (chosenFile);
    DialogResult chosen;
    files.browse (FileMan::openMode, 1, {}, recordInto (chosen));
    EXPECT_FALSE (chosen.called) << "the answer arrives asynchronously";
    ASSERT_TRUE (waitFor (chosen));
    EXPECT_TRUE (chosen.chosen);
    EXPECT_EQ (files.getChosenPath(), chosenFile.getFullPathName());

    chooser.dismissNext();
    DialogResult dismissed;
    files.browse (FileMan::saveMode, 101, "x", recordInto (dismissed));
    ASSERT_TRUE (waitFor (dismissed));
    EXPECT_FALSE (dismissed.chosen);
    EXPECT_EQ (files.getChosenPath(), chosenFile.getFullPathName()) << "a dismissed dialog keeps the last choice";
    EXPECT_EQ (files.getTitle(), "Save Mopho Program");

    // Whatever the suggested name holds, the save dialog starts in the settings folder.
    for (const auto* name : { "../../Pad/Str", "C:\\Sounds\\Lead" })
    {
        DialogResult result;
        files.browse (FileMan::saveMode, 101, name, recordInto (result));
        ASSERT_TRUE (waitFor (result));
        EXPECT_EQ (chooser.dialogs.back().startFile.getParentDirectory(), FileMan::settingsFolder()) << name;
    }

    for (const int mode : { 0, 97, 100 })
    {
        DialogResult refused;
        files.browse (mode, 1, {}, recordInto (refused));
        EXPECT_TRUE (refused.called);
        EXPECT_FALSE (refused.chosen);
    }

    EXPECT_EQ (chooser.dialogs.size(), 4u) << "no dialog for an unknown mode";
}

// Fault: the suggested name went through JUCE's createLegalFileName, which
// also drops "#", "@", ",", ";" and "^": saving "Lead #3" suggested "Lead 3".
// Only what a file name cannot hold on any platform the plug-in runs on goes.
TEST_F (FileDialogs, SuggestedNamesDropOnlyWhatAFileNameCannotHold)
{
    const struct { String name; String suggested; } cases[] =
    {
        { "Lead #3",                       "Lead #3" },
        { "Bass@Home, v2; ^up (C) & 50%", "Bass@Home, v2; ^up (C) & 50%" },
        { "Pad: A/B",                      "Pad AB" },
        { "a<b>c\"d|e?f*g\\h",          "abcdefgh" },
        { "Tab\tand\nline",              "Tabandline" },
        { "Lead #3         ",              "Lead #3" },
        { " .hidden. ",                    "hidden" },
        { String::fromUTF8 ("Strings \xc3\xa9t\xc3\xa9"), String::fromUTF8 ("Strings \xc3\xa9t\xc3\xa9") },
        { "con",                           "_con" },
        { "LPT1.old",                      "_LPT1.old" },
        { "Console",                       "Console" },
        { String::repeatedString ("x", 140), String::repeatedString ("x", 128) },
    };

    for (const auto& c : cases)
        expectSuggested (c.name, c.suggested);

    expectSuggested (" /:. ", {});   // nothing left
}

// Fault: a leading "~" stayed in the suggested name, and JUCE reads a child
// path that begins with "~" as a path from a home folder: a program named
// "~root" suggested /root, one named "~" the user's own home. CONIN$ and
// CONOUT$ stayed too, though Windows keeps them for the console.
TEST_F (FileDialogs, ASuggestedNameNoLongerLeavesTheSettingsFolder)
{
    const struct { String name; String suggested; } cases[] =
    {
        { "~root",          "root" },
        { "~/secret",       "secret" },
        { " ~.~ Pad",       "Pad" },
        { "Pad ~1",         "Pad ~1" },   // only a leading one goes
        { "CONIN$",         "_CONIN$" },
        { "conout$.syx",    "_conout$.syx" },
        { "CONIN$ Pad",     "CONIN$ Pad" },
    };

    for (const auto& c : cases)
        expectSuggested (c.name, c.suggested);

    expectSuggested ("~", {});   // nothing but the home sign: the folder itself
}

TEST_F (FileDialogs, SaveAppendsTheExtensionOnlyToShortOnes)
{
    const auto sep = File::getSeparatorString();

    const struct { int type; String chosen; String expected; } cases[] =
    {
        { 104, "lib",            "lib.m_l" },
        { 104, "lib.x",          "lib.x.m_l" },
        { 104, "lib.",           "lib..m_l" },
        { 104, "lib.ab",         "lib.ab" },
        { 104, "lib.abc",        "lib.abc" },
        { 104, "my.folder" + sep + "lib", "my.folder" + sep + "lib.m_l" },
        { 101, "sound",          "sound.m_p" },
        { 101, "sound.syx",      "sound.syx" },
        { 103, "bank",           "bank.m_b" },
        { 111, "preset",         "preset.fxp" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        chooser.chooseNext (File (folder.getFullPathName() + sep + c.chosen));
        DialogResult result;
        files.browse (FileMan::saveMode, c.type, {}, recordInto (result));
        ASSERT_TRUE (waitFor (result));
        EXPECT_TRUE (result.chosen);
        EXPECT_EQ (files.getChosenPath(), folder.getFullPathName() + sep + c.expected);
    }

    EXPECT_TRUE (chooser.questions.empty()) << "no file existed under an appended name";
}

TEST_F (FileDialogs, AnExistingFileUnderTheAppendedNameIsReplacedOnlyAfterYes)
{
    const auto existing = folder.getChildFile ("lib.m_l");
    ASSERT_TRUE (existing.replaceWithText ("old library"));

    const struct { bool answer; bool chosen; } cases[] = { { false, false }, { true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // An earlier, different choice.
        chooser.chooseNext (folder.getChildFile ("elsewhere.m_l"));
        DialogResult earlier;
        files.browse (FileMan::openMode, 4, {}, recordInto (earlier));
        ASSERT_TRUE (waitFor (earlier));

        chooser.questions.clear();
        chooser.chooseNext (folder.getChildFile ("lib"));
        chooser.answerNext (c.answer);
        DialogResult result;
        files.browse (FileMan::saveMode, 104, {}, recordInto (result));
        ASSERT_TRUE (waitFor (result));

        ASSERT_EQ (chooser.questions.size(), 1u);
        EXPECT_EQ (chooser.questions[0].title, "Save Mopho Program Library");
        EXPECT_TRUE (chooser.questions[0].message.contains ("\"lib.m_l\""));
        EXPECT_EQ (result.chosen, c.chosen);
        EXPECT_EQ (files.getChosenPath(), c.chosen ? existing.getFullPathName()
                                                   : folder.getChildFile ("elsewhere.m_l").getFullPathName());
        EXPECT_EQ (existing.loadFileAsString(), "old library");
    }

    // The name the user confirmed in the dialog was already asked about there.
    chooser.questions.clear();
    chooser.chooseNext (existing);
    DialogResult confirmed;
    files.browse (FileMan::saveMode, 104, {}, recordInto (confirmed));
    ASSERT_TRUE (waitFor (confirmed));
    EXPECT_TRUE (confirmed.chosen);
    EXPECT_TRUE (chooser.questions.empty());
}

TEST_F (FileDialogs, ADialogOutlivingItsFileManCallsNobody)
{
    auto owner = std::make_unique<FileMan> (&chooser);
    chooser.chooseNext (folder.getChildFile ("sound.m_p"));
    DialogResult result;
    owner->browse (FileMan::openMode, 1, {}, recordInto (result));
    owner.reset();

    testing_support::pumpMessages (50);
    EXPECT_FALSE (result.called);
}

TEST_F (FileDialogs, BrowsingLoadsTheChosenProgramOrBankFile)
{
    ByteArray record;
    for (int i = 0; i < 256; ++i)
        record.add ((uint8) (i * 7));

    Bank_Program bank ("bank");
    bank.initialise();
    bank.setProgram (9, record);

    const auto programFile = folder.getChildFile ("sound.m_p");
    const auto bankFile = folder.getChildFile ("bank.m_b");
    const auto brokenFile = folder.getChildFile ("broken.syx");
    ASSERT_TRUE (FileMan::saveProgramFile (programFile.getFullPathName(), record));
    ASSERT_TRUE (FileMan::saveProgramBankFile (bankFile.getFullPathName(), bank));
    ASSERT_TRUE (brokenFile.replaceWithText ("no sysex in here at all"));

    chooser.chooseNext (programFile);
    DialogResult program;
    files.browseProgramFile (recordInto (program));
    ASSERT_TRUE (waitFor (program));
    EXPECT_TRUE (program.chosen);
    EXPECT_EQ (files.getProgram()->getData(), record);
    EXPECT_EQ (chooser.dialogs.back().title, "Load Single Mopho Program");

    chooser.chooseNext (bankFile);
    DialogResult bankResult;
    files.browseProgramBankFile (recordInto (bankResult));
    ASSERT_TRUE (waitFor (bankResult));
    EXPECT_TRUE (bankResult.chosen);
    EXPECT_EQ (files.getProgram()->getDumpCount(), 128);
    EXPECT_EQ (chooser.dialogs.back().title, "Load Mopho Program Bank");
    EXPECT_EQ (chooser.dialogs.back().filter, "*.m_b;*.syx");

    for (const auto& next : { brokenFile, File() })
    {
        chooser.chooseNext (next);
        DialogResult failed;
        files.browseProgramFile (recordInto (failed));
        ASSERT_TRUE (waitFor (failed));
        EXPECT_FALSE (failed.chosen);
    }
}

namespace
{
    template <typename ComponentType>
    ComponentType* findInside (Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                return found;

            if (auto* found = findInside<ComponentType> (*child))
                return found;
        }

        return nullptr;
    }

    void pressKey (Component& window, int keyCode)
    {
        window.getPeer()->handleKeyPress (KeyPress (keyCode));
    }
}

// A question of the plug-in's own (FileMan's, or a file dialog's overwrite
// question) answers once through its callback whichever way the user answers:
// "Yes", "No", the escape key or the close button. It shows in front of the
// other windows with the keyboard and holds nothing modal (JUCE's own
// question held JUCE's modal state, and JUCE's VST2 wrapper puts off deleting
// an editor that its host closes while any component of the module is modal,
// to a moment when that crashes the host). Answered, it leaves the screen at
// once (kept in sight, it also kept the keyboard from the editor).
TEST (DialogWindows, AQuestionAnswersOnceAndLeavesTheScreenWhicheverWayTheUserAnswers)
{
    using testing_support::shownDialog;
    auto runner = FileChooserRunner::createForPlatform();

    struct Row
    {
        const char* how;
        bool yes;
        std::function<void (QuestionWindow&)> answer;
    };

    const Row rows[] =
    {
        { "Yes",              true,  [] (QuestionWindow& q) { q.getYesButton().triggerClick(); } },
        { "No",               false, [] (QuestionWindow& q) { q.getNoButton().triggerClick(); } },
        { "the escape key",   false, [] (QuestionWindow& q) { pressKey (q, KeyPress::escapeKey); } },
        { "the close button", false, [] (QuestionWindow& q) { q.getCloseButton()->triggerClick(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.how);
        int answers = 0;
        bool yes = ! row.yes;
        runner->askYesNo (nullptr, "Save Mopho Program", "Replace it?", [&] (bool a) { ++answers; yes = a; });
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return shownDialog<QuestionWindow>() != nullptr; }));

        auto& question = *shownDialog<QuestionWindow>();
        EXPECT_EQ (question.getName(), "Save Mopho Program");
        EXPECT_EQ (Component::getCurrentlyModalComponent(), nullptr);
       #if ! (JUCE_LINUX || JUCE_BSD)
        EXPECT_TRUE (question.isAlwaysOnTop());   // (on X11 only in front of the window it belongs to)
       #endif
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return question.hasKeyboardFocus (true); }))
            << "the question never took the keyboard";

        row.answer (question);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return answers > 0; }));
        EXPECT_EQ (yes, row.yes);
        EXPECT_EQ (shownDialog<QuestionWindow>(), nullptr);

        // Once: a second answer of any kind reaches nobody.
        row.answer (question);
        testing_support::pumpPostedMessages();
        EXPECT_EQ (answers, 1);
    }
}

TEST (DialogWindows, AnswerThroughTheirCallbacksAndCloseWithTheirRunner)
{
    using testing_support::shownDialog;
    ASSERT_TRUE (testing_support::freshSettingsFolder().createDirectory());
    auto runner = FileChooserRunner::createForPlatform();

    // A file dialog: dismissed, then a file chosen.
    const auto chosenFile = FileMan::settingsFolder().getChildFile ("chosen.m_p");
    ASSERT_TRUE (chosenFile.replaceWithText ("a program"));

    for (const auto& expected : { File(), chosenFile })
    {
        std::optional<File> chosen;
        runner->launch (nullptr, "Load Single Mopho Program", FileMan::settingsFolder(), "*.m_p;*.syx", openFlags,
                        [&chosen] (const File& f) { chosen = f; });
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return shownDialog<FileDialogWindow>() != nullptr; }));

        auto* dialog = shownDialog<FileDialogWindow>();
        EXPECT_EQ (dialog->getName(), "Load Single Mopho Program");

        if (expected == File())
        {
            dialog->getCancelButton().triggerClick();
        }
        else
        {
            dialog->getBrowser().setFileName (expected.getFileName());
            dialog->getActionButton().triggerClick();
        }

        ASSERT_TRUE (testing_support::pumpUntil ([&] { return chosen.has_value(); }));
        EXPECT_EQ (*chosen, expected);
        EXPECT_EQ (shownDialog<FileDialogWindow>(), nullptr);
    }

    // Dialogs still open when their runner goes are closed without calling back.
    bool called = false;
    runner->launch (nullptr, "Load Single Mopho Program", FileMan::settingsFolder(), "*.m_p;*.syx", openFlags,
                    [&called] (const File&) { called = true; });
    runner->askYesNo (nullptr, "Save Mopho Program", "Replace it?", [&called] (bool) { called = true; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return testing_support::numShownMenusAndDialogs() == 2; }));
    runner.reset();
    testing_support::pumpMessages (50);
    EXPECT_FALSE (called);
    EXPECT_EQ (testing_support::numShownMenusAndDialogs(), 0);
}

// JUCE's own file dialog held JUCE's modal state, and JUCE's VST2 wrapper
// puts off deleting an editor that its host closes while any component of the
// module is modal, to a moment when that crashes the host. Now none is modal:
// the file dialog and its overwrite question each show in a window of their
// own in front of the others (the librarian's among them), with the keyboard,
// until answered. A save dialog asks before it overwrites an existing file:
// "Cancel" keeps the dialog open, "Overwrite" chooses the file.
TEST (DialogWindows, NoLongerHoldTheModuleModal)
{
    using testing_support::shownDialog;
    ASSERT_TRUE (testing_support::freshSettingsFolder().createDirectory());
    auto runner = FileChooserRunner::createForPlatform();

    const auto existing = FileMan::settingsFolder().getChildFile ("existing.m_p");
    ASSERT_TRUE (existing.replaceWithText ("a program"));

    const auto expectShownInFront = [] (AnsweringWindow& window)
    {
        EXPECT_EQ (Component::getCurrentlyModalComponent(), nullptr);

        // (On X11 it is in front of the window it belongs to, not of every window.)
       #if ! (JUCE_LINUX || JUCE_BSD)
        EXPECT_TRUE (window.isAlwaysOnTop());
       #endif
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return window.hasKeyboardFocus (true); }))
            << window.getName() << " never took the keyboard";
    };

    std::optional<File> chosen;
    runner->launch (nullptr, "Save Mopho Program", FileMan::settingsFolder().getChildFile ("Untitled"), "*.m_p;*.syx", saveFlags,
                    [&chosen] (const File& f) { chosen = f; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return shownDialog<FileDialogWindow>() != nullptr; }));
    auto& dialog = *shownDialog<FileDialogWindow>();
    expectShownInFront (dialog);

    for (const bool overwrite : { false, true })
    {
        SCOPED_TRACE (overwrite ? "Overwrite" : "Cancel");
        dialog.getBrowser().setFileName (existing.getFileName());
        dialog.getActionButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return dialog.getOverwriteQuestion() != nullptr
                                                              && dialog.getOverwriteQuestion()->isShowing(); }));
        auto& question = *dialog.getOverwriteQuestion();
        EXPECT_EQ (question.getName(), "File already exists");
        expectShownInFront (question);

        if (overwrite)
        {
            question.getYesButton().triggerClick();
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return chosen.has_value(); }));
            EXPECT_FALSE (dialog.isShowing());
            continue;
        }

        // The question's answer, and whatever it led to, has run once a
        // message posted after it has.
        question.getNoButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return question.isAnswered(); }));
        testing_support::pumpPostedMessages();
        EXPECT_FALSE (chosen.has_value());
        EXPECT_TRUE (dialog.isShowing());
    }

    EXPECT_EQ (*chosen, existing);
    EXPECT_EQ (testing_support::numShownMenusAndDialogs(), 0);
}

// With the caret in the file dialog's file-name box, the escape key did
// nothing: the box kept the key to itself. Now it cancels the dialog from
// wherever the keyboard is in it, as "Cancel" does; in the overwrite question it answers as
// that question's "Cancel" does, and the dialog stays. (The keyboard is given
// to a part of the dialog, which needs the display's focus: these run alone.)
// A click on the file dialog's folder box made its text editable, and JUCE's
// label held the module modal while it was edited: a host closing the editor
// then had its deletion put off, as with the modal dialogs of old. The box
// now offers the folders up from the one shown (a menu, which JUCE's
// wrappers close before they delete an editor); a folder's path typed into
// the file-name box opens it.
TEST (DialogWindows, AClickOnTheFolderBoxNoLongerHoldsTheModuleModal)
{
    using testing_support::shownDialog;
    ASSERT_TRUE (testing_support::freshSettingsFolder().createDirectory());
    auto runner = FileChooserRunner::createForPlatform();
    const auto folder = FileMan::settingsFolder().getChildFile ("Banks");
    ASSERT_TRUE (folder.createDirectory());

    std::optional<File> chosen;
    runner->launch (nullptr, "Load Mopho Program Bank", FileMan::settingsFolder(), "*.m_b;*.syx", openFlags,
                    [&chosen] (const File& f) { chosen = f; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return shownDialog<FileDialogWindow>() != nullptr; }));
    auto& dialog = *shownDialog<FileDialogWindow>();
    auto& folderBox = *findInside<ComboBox> (dialog.getBrowser());

    testing_support::mouse::click (folderBox, folderBox.getLocalBounds().getCentre());
    testing_support::pumpPostedMessages();

    auto* modal = Component::getCurrentlyModalComponent();
    EXPECT_EQ (dynamic_cast<Label*> (modal), nullptr) << "the folder box's text is being edited";
    EXPECT_FALSE (findInside<Label> (folderBox)->isBeingEdited());
    PopupMenu::dismissAllActiveMenus();
    testing_support::pumpPostedMessages();

    // A folder's path typed into the file-name box opens it.
    auto& nameBox = *findInside<TextEditor> (dialog.getBrowser());
    nameBox.setText (folder.getFullPathName());
    nameBox.grabKeyboardFocus();
    nameBox.keyPressed (KeyPress (KeyPress::returnKey));
    testing_support::pumpPostedMessages();
    EXPECT_EQ (dialog.getBrowser().getRoot().getFullPathName(), folder.getFullPathName());
    EXPECT_FALSE (chosen.has_value());

    dialog.getCancelButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return chosen.has_value(); }));
}

TEST (DialogWindowKeys, EscapeNoLongerStopsInTheFileNameBox)
{
    using testing_support::shownDialog;
    ASSERT_TRUE (testing_support::freshSettingsFolder().createDirectory());
    auto runner = FileChooserRunner::createForPlatform();

    const auto existing = FileMan::settingsFolder().getChildFile ("existing.m_p");
    ASSERT_TRUE (existing.replaceWithText ("a program"));

    struct Row
    {
        const char* where;
        std::function<Component* (FileDialogWindow&)> keysTo;
    };

    const Row rows[] =
    {
        { "the file-name box",          [] (FileDialogWindow& d) -> Component* { return findInside<TextEditor> (d.getBrowser()); } },
        { "the file list",              [] (FileDialogWindow& d) -> Component* { return findInside<ListBox> (d.getBrowser()); } },
        { "the folder box",             [] (FileDialogWindow& d) -> Component* { return findInside<ComboBox> (d.getBrowser()); } },
        { "Cancel",                     [] (FileDialogWindow& d) -> Component* { return &d.getCancelButton(); } },
        { "Save",                       [] (FileDialogWindow& d) -> Component* { return &d.getActionButton(); } },
        { "the dialog itself",          [] (FileDialogWindow& d) -> Component* { return &d; } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        std::optional<File> chosen;
        runner->launch (nullptr, "Save Mopho Program", FileMan::settingsFolder().getChildFile ("Untitled"), "*.m_p;*.syx",
                        saveFlags, [&chosen] (const File& f) { chosen = f; });
        ASSERT_TRUE (testing_support::pumpUntil ([&] { auto* d = shownDialog<FileDialogWindow>();
                                                       return d != nullptr && d->hasKeyboardFocus (true); }));
        auto& dialog = *shownDialog<FileDialogWindow>();

        auto* target = row.keysTo (dialog);
        ASSERT_NE (target, nullptr);
        target->grabKeyboardFocus();
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return target->hasKeyboardFocus (false); }));

        pressKey (dialog, KeyPress::escapeKey);
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return chosen.has_value(); })) << "the dialog stayed open";

        if (! chosen.has_value())
        {
            dialog.getCancelButton().triggerClick();
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return chosen.has_value(); }));
        }

        EXPECT_EQ (*chosen, File());
        EXPECT_FALSE (dialog.isShowing());
        EXPECT_EQ (Component::getCurrentlyModalComponent(), nullptr);
    }

    // The overwrite question: its "Cancel", and the dialog stays.
    std::optional<File> chosen;
    runner->launch (nullptr, "Save Mopho Program", FileMan::settingsFolder().getChildFile ("Untitled"), "*.m_p;*.syx",
                    saveFlags, [&chosen] (const File& f) { chosen = f; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return shownDialog<FileDialogWindow>() != nullptr; }));
    auto& dialog = *shownDialog<FileDialogWindow>();
    dialog.getBrowser().setFileName (existing.getFileName());
    dialog.getActionButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { auto* q = dialog.getOverwriteQuestion();
                                                   return q != nullptr && q->hasKeyboardFocus (true); }));
    auto& question = *dialog.getOverwriteQuestion();
    pressKey (question, KeyPress::escapeKey);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return question.isAnswered(); }));
    testing_support::pumpPostedMessages();
    EXPECT_FALSE (chosen.has_value());
    EXPECT_TRUE (dialog.isShowing());
    EXPECT_FALSE (question.isShowing());
}
