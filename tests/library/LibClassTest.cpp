#include <gtest/gtest.h>
#include "library/LibClass.h"
#include "library/LibraryCodes.h"
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedMenuRunner.h"
#include "support/TestHome.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;
using namespace library_test;

namespace
{
    // The page opens on "Pad | Bass", as does the default library file, and
    // another instance's page is open on the same file. Before the page's
    // LOAD, the page does `before` ("", "add Mine", "delete Pad" or "delete
    // Bass"), and the other instance does `othersBefore` ("", "add Probe Two",
    // "rename Bass" to "Bassist" or "delete Bass") and writes the file. LOAD
    // reads the default library; the page answers YES to "Append Programs?"
    // (`appends`), or NO to it and YES to "Save the Current Library?", the
    // save going over that same file. While the last question is open the
    // other instance does `meanwhile` ("", "add Probe Three", "rename Bass"
    // or "delete Bass") and writes the file. The page then shows `shown`, and
    // the file holds inFile after the page's end and after the other's.
    struct LoadCase
    {
        const char* what;
        const char* before;
        const char* othersBefore;
        bool appends;
        const char* meanwhile;
        const char* shown;
        const char* inFile;
    };

    // The library page of a processor whose menus and file dialogs answer from scripts.
    struct PageFixture : ::testing::Test
    {
        ScriptedMenuRunner menus;
        ScriptedFileChooser chooser;
        TestProcessor processor;
        std::unique_ptr<LibClass> page;

        void SetUp() override
        {
            processor->getState().setMenuRunner (&menus);
            processor->getState().setFileChooserRunner (&chooser);
            page = std::make_unique<LibClass> (*processor);
            page->setBounds (0, 50, 1000, 528);
        }

        void TearDown() override
        {
            page.reset();
            pumpMessages (10);
        }

        QelFile& list() const   { return page->getList(); }

        // A page opened afresh, in a new settings folder, on a default library
        // file that holds records: as a new instance opens it.
        void reopenOnDefaultLibraryOf (const juce::MemoryBlock& records)
        {
            page.reset();
            freshSettingsFolder();
            writeFile (LibraryFile::defaultLibraryFile(), libraryFileOf (records));
            SetUp();
            page->loadDefaultLibrary();
        }

        void fill (const juce::MemoryBlock& records)
        {
            list().fillStagingFromBlock (records, 0);
            list().commitStaging (false);
        }

        void click (int order)  { page->getButton (order).notifyClicked(); }

        // Answers the open question with its button "OK"/"YES", "NO" or "Cancel".
        void answer (int id)
        {
            ASSERT_TRUE (page->isDialogShown());
            auto* dialog = page->getDialog();
            auto& button = id == LibButtonId::ok ? dialog->getOkButton()
                         : id == LibButtonId::no ? dialog->getNoButton() : dialog->getCancelButton();
            ASSERT_TRUE (button.isVisible());
            button.notifyClicked();
        }

        // The names of the library's records (trailing blanks removed), in order.
        juce::String shownNames() const
        {
            juce::StringArray names;

            for (int i = 0; i < list().getNumRecords(); ++i)
                names.add (list().recordName (i).trimEnd());

            return names.joinIntoString (" | ");
        }

        juce::String question() const
        {
            return page->isDialogShown() ? page->getDialog()->getTitleLabel().getText() : juce::String();
        }

        // Captions of the visible buttons that an answer shows, in the order OK, NO, Cancel.
        juce::StringArray answerCaptions() const
        {
            juce::StringArray captions;
            auto* dialog = page->getDialog();

            for (auto* button : { &dialog->getOkButton(), &dialog->getNoButton(), &dialog->getCancelButton() })
                if (button->isVisible())
                    captions.add (button->getCaption());

            return captions;
        }

        juce::StringArray visibleButtons() const
        {
            juce::StringArray captions;

            for (int i = 0; i < LibClass::numButtons; ++i)
                if (page->getButton (i).isVisible())
                    captions.add (page->getButton (i).getCaption());

            return captions;
        }

        void chooseFromLoadMenu (int itemId)
        {
            menus.answerNext (itemId);
            click (LibClass::loadButton);
            pumpUntil ([&] { return ! page->isLoadMenuOpen() && ! page->isFileDialogRunning(); }, 2000);
        }

        void waitForFileDialog()
        {
            pumpUntil ([&] { return ! page->isFileDialogRunning(); }, 2000);
        }

        juce::MemoryBlock libraryFileOf (const juce::MemoryBlock& records)
        {
            return LibraryFile::buildImage (records.getData(), (int) (records.getSize() / 256));
        }

        juce::File saveTarget (const juce::String& name) const
        {
            return FileMan::settingsFolder().getChildFile ("saves").getChildFile (name);
        }

        void loadTheDefaultLibrary (const LoadCase& c);
    };

    int uniqueProgramsOf (const Bank_Program& bank)
    {
        QelFile probe;
        probe.fillStagingFromBank (bank, 128);
        return probe.getNumStaged();
    }

    juce::MemoryBlock readAll (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
}

//==============================================================================
TEST_F (PageFixture, LayoutAndButtonsFollowWhatTheLibraryAllows)
{
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (20, 10, 334, 510));
    EXPECT_EQ (page->getCategories().getBounds(), juce::Rectangle<int> (400, 140, 440, 380));
    EXPECT_EQ (page->getFilterLabel().getBounds(), juce::Rectangle<int> (400, 16, 200, 20));
    EXPECT_EQ (page->getHintLabel().getBounds(), juce::Rectangle<int> (400, 498, 400, 24));

    struct Place { int order; juce::Rectangle<int> bounds; };
    for (const auto& p : { Place { LibClass::loadButton,       { 880, 10, 100, 34 } },
                           Place { LibClass::saveButton,       { 880, 50, 100, 34 } },
                           Place { LibClass::clearAllButton,   { 880, 90, 100, 34 } },
                           Place { LibClass::addCurrentButton, { 880, 318, 100, 34 } },
                           Place { LibClass::deleteButton,     { 880, 358, 100, 34 } },
                           Place { LibClass::renameButton,     { 880, 398, 100, 34 } },
                           Place { LibClass::applyButton,      { -880, 438, 100, 34 } },
                           Place { LibClass::doneButton,       { 880, 488, 100, 34 } } })
        EXPECT_EQ (page->getButton (p.order).getBounds(), p.bounds) << p.order;

    EXPECT_EQ (visibleButtons(), juce::StringArray ("LOAD", "ADD CURRENT", "DONE"));

    fill (numberedRecords (3));
    EXPECT_EQ (visibleButtons(), juce::StringArray ("LOAD", "SAVE", "CLEAR ALL", "ADD CURRENT", "DONE"));

    list().selectRow (1);
    EXPECT_EQ (visibleButtons(), juce::StringArray ("LOAD", "SAVE", "CLEAR ALL", "RENAME", "DELETE", "ADD CURRENT", "DONE"));

    // A filter that shows no row hides SAVE and CLEAR ALL again.
    page->categoryChosen (20);
    EXPECT_EQ (visibleButtons(), juce::StringArray ("LOAD", "ADD CURRENT", "DONE"));
}

TEST_F (PageFixture, HintsFollowTheMouseOverTheButtons)
{
    struct Case { int order; const char* hint; };
    for (const auto& c : { Case { LibClass::loadButton, "Load Library or Bank Files" },
                           Case { LibClass::saveButton, "Save Library File" },
                           Case { LibClass::clearAllButton, "Remove all items from Library" },
                           Case { LibClass::renameButton, "Rename selected program in the Library" },
                           Case { LibClass::deleteButton, "Delete selected program from the Library" },
                           Case { LibClass::addCurrentButton, "Add the current program to the Library" },
                           Case { LibClass::doneButton, "" } })
    {
        page->libButEntered (&page->getButton (c.order), page->getButton (c.order).getId());
        EXPECT_EQ (page->getHintLabel().getText(), c.hint) << c.order;
        page->libButExited (&page->getButton (c.order), page->getButton (c.order).getId());
        EXPECT_TRUE (page->getHintLabel().getText().isEmpty());
    }
}

TEST_F (PageFixture, LoadMenuOffersFilesTheSynthBanksAndTheHostBank)
{
    chooseFromLoadMenu (0);   // dismissed: nothing happens

    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].target, &page->getButton (LibClass::loadButton));

    std::vector<std::pair<int, juce::String>> items;
    for (const auto& item : menus.shown[0].items)
        items.push_back ({ item.isSeparator ? -1 : item.id, item.text });

    const std::vector<std::pair<int, juce::String>> expected {
        { 200, "From Library File" }, { 300, "From Program Bank File" }, { -1, "" },
        { 100, "Program Bank A" }, { 101, "Program Bank B" }, { 102, "Program Bank C" }, { -1, "" },
        { 777, "Import from FX Preset Bank" } };
    EXPECT_EQ (items, expected);

    EXPECT_EQ (list().getNumRecords(), 0);
    EXPECT_FALSE (page->isDialogShown());
    EXPECT_TRUE (chooser.dialogs.empty());
}

TEST_F (PageFixture, ABankIntoAnEmptyLibraryReplacesItWithoutAQuestion)
{
    chooseFromLoadMenu (101);

    const int expected = uniqueProgramsOf (*processor->getState().getSynthBank (1));
    EXPECT_GT (expected, 100);
    EXPECT_EQ (list().getNumRecords(), expected);
    EXPECT_EQ (list().getNumRows(), expected);
    EXPECT_FALSE (page->isDialogShown());

    // Counters: each category's count, nothing for an empty one, the size under LIST ALL.
    auto& filter = page->getCategories();
    for (int category = 0; category < 26; ++category)
    {
        const int count = list().getCategoryCount (category);
        EXPECT_EQ (filter.getCounter (category)->getText(), count > 0 ? juce::String (count) : juce::String()) << category;
    }

    EXPECT_EQ (filter.getCounter (26)->getText(), "Size: " + juce::String (expected));
}

// The questions of an import into a full library, answered in turn.
TEST_F (PageFixture, ImportIntoAFullLibraryFollowsTheAnswers)
{
    const auto old = numberedRecords (5, 1000);
    const int bankSize = uniqueProgramsOf (*processor->getState().getSynthBank (0));

    struct Case
    {
        const char* name;
        std::vector<int> answers;
        int saveOutcome;      // 0 no save dialog, 1 file chosen, 2 dialog dismissed
        int records;          // -1: the old library, else the number of records
    };

    const Case cases[] = {
        { "YES appends",                       { LibButtonId::ok },                           0, 5 + bankSize },
        { "NO then NO replaces unsaved",       { LibButtonId::no, LibButtonId::no },          0, bankSize },
        { "NO then YES saves then replaces",   { LibButtonId::no, LibButtonId::ok },          1, bankSize },
        { "NO then YES, save cancelled",       { LibButtonId::no, LibButtonId::ok },          2, -1 },
        { "NO then CANCEL keeps",              { LibButtonId::no, LibButtonId::cancel },      0, -1 },
        { "CANCEL keeps",                      { LibButtonId::cancel },                       0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fill (old);
        chooser.dialogs.clear();
        const auto target = saveTarget ("before.m_l");
        target.deleteFile();

        if (c.saveOutcome == 1)
            chooser.chooseNext (target);
        else if (c.saveOutcome == 2)
            chooser.dismissNext();

        chooseFromLoadMenu (100);
        EXPECT_EQ (question(), "Append Programs?");
        EXPECT_EQ (answerCaptions(), juce::StringArray ("YES", "NO", "CANCEL"));

        for (size_t i = 0; i < c.answers.size(); ++i)
        {
            if (i == 1)
            {
                EXPECT_EQ (question(), "Save the Current Library?");
                EXPECT_EQ (answerCaptions(), juce::StringArray ("YES", "NO", "CANCEL"));
            }

            answer (c.answers[i]);
        }

        waitForFileDialog();
        EXPECT_FALSE (page->isDialogShown());
        EXPECT_EQ (chooser.dialogs.size(), c.saveOutcome == 0 ? 0u : 1u);

        if (c.records < 0)
        {
            EXPECT_EQ (list().getLibraryData(), old);
            EXPECT_EQ (list().getNumStaged(), bankSize);   // the staging area stays as it was
        }
        else
        {
            EXPECT_EQ (list().getNumRecords(), c.records);
        }

        if (c.saveOutcome == 1)
            EXPECT_EQ (readAll (target), libraryFileOf (old));
        else
            EXPECT_FALSE (target.exists());
    }
}

TEST_F (PageFixture, SaveAnsweredYesReplacesOrClearsOnlyWhenTheSaveWasWritten)
{
    const auto old = numberedRecords (4, 50);
    const auto lockedFolder = saveTarget ("x").getParentDirectory();
    lockedFolder.createDirectory();

    for (const int clear : { 0, 1 })
    {
        SCOPED_TRACE (clear == 1 ? "Save Current Library? (CLEAR ALL)" : "Save the Current Library? (import)");
        fill (old);
        chooser.chooseNext (lockedFolder.getChildFile ("locked.m_l"));

        if (clear == 1)
        {
            click (LibClass::clearAllButton);
        }
        else
        {
            chooseFromLoadMenu (102);
            answer (LibButtonId::no);
        }

        {
            UnwritableFolder locked (lockedFolder);

            if (! locked.usable())
                GTEST_SKIP() << "cannot make a folder unwritable here";

            answer (LibButtonId::ok);
            waitForFileDialog();
        }

        // The failure is reported, and the library is as it was.
        EXPECT_EQ (question(), LibClass::saveFailedText);
        EXPECT_EQ (answerCaptions(), juce::StringArray ("OK"));
        EXPECT_EQ (list().getLibraryData(), old);
        EXPECT_FALSE (lockedFolder.getChildFile ("locked.m_l").exists());

        answer (LibButtonId::no);   // the message's one button
        EXPECT_FALSE (page->isDialogShown());
        EXPECT_EQ (list().getLibraryData(), old);
    }
}

TEST_F (PageFixture, ClearAllAsksToSaveFirst)
{
    const auto old = numberedRecords (6);

    struct Case { const char* name; std::vector<int> answers; int saveOutcome; bool cleared; };
    const Case cases[] = {
        { "YES, saved",         { LibButtonId::ok },     1, true },
        { "YES, save cancelled", { LibButtonId::ok },    2, false },
        { "NO",                 { LibButtonId::no },     0, true },
        { "CANCEL",             { LibButtonId::cancel }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fill (old);
        const auto target = saveTarget ("cleared.m_l");
        target.deleteFile();

        if (c.saveOutcome == 1)
            chooser.chooseNext (target);
        else if (c.saveOutcome == 2)
            chooser.dismissNext();

        click (LibClass::clearAllButton);
        EXPECT_EQ (question(), "Save Current Library?");
        EXPECT_EQ (answerCaptions(), juce::StringArray ("YES", "NO", "CANCEL"));

        for (auto id : c.answers)
            answer (id);

        waitForFileDialog();
        EXPECT_EQ (list().getNumRecords(), c.cleared ? 0 : 6);
        EXPECT_EQ (target.exists(), c.saveOutcome == 1);
        EXPECT_EQ (page->getCategories().getCounter (26)->getText(), c.cleared ? "Size: 0" : "Size: 6");
    }

    // An empty library is cleared without a question.
    list().clearLibrary();
    click (LibClass::clearAllButton);
    EXPECT_FALSE (page->isDialogShown());
}

TEST_F (PageFixture, SaveWritesTheLibraryFileWhereTheUserChose)
{
    const auto records = numberedRecords (3);
    fill (records);

    chooser.chooseNext (saveTarget ("mine"));
    click (LibClass::saveButton);
    waitForFileDialog();

    ASSERT_EQ (chooser.dialogs.size(), 1u);
    EXPECT_EQ (chooser.dialogs[0].title, "Save Mopho Program Library");
    EXPECT_EQ (chooser.dialogs[0].filter, "*.m_l");
    EXPECT_EQ (chooser.dialogs[0].startFile, FileMan::settingsFolder().getChildFile ("Untitled"));
    EXPECT_EQ (readAll (saveTarget ("mine.m_l")), libraryFileOf (records));
    EXPECT_FALSE (page->isDialogShown());
}

TEST_F (PageFixture, FailedSaveTheUserAskedForIsReported)
{
    fill (numberedRecords (2));
    const auto folder = saveTarget ("x").getParentDirectory();
    folder.createDirectory();
    chooser.chooseNext (folder.getChildFile ("nope.m_l"));

    {
        UnwritableFolder locked (folder);

        if (! locked.usable())
            GTEST_SKIP() << "cannot make a folder unwritable here";

        click (LibClass::saveButton);
        waitForFileDialog();
    }

    EXPECT_EQ (question(), LibClass::saveFailedText);
    EXPECT_EQ (page->getDialog()->getTag(), LibraryQuestion::message);
    EXPECT_EQ (list().getNumRecords(), 2);
}

TEST_F (PageFixture, DeleteAsksWithTheFullNameAndRemovesTheSelectedRecord)
{
    fill (joinRecords ({ makeRecord ("Keep", 3, 1), makeRecord ("Drop Me", 3, 2), makeRecord ("Other", 4, 3) }));
    page->categoryChosen (3);
    list().selectRow (1);

    click (LibClass::deleteButton);
    EXPECT_EQ (question(), "Delete Drop Me          ?");
    EXPECT_EQ (answerCaptions(), juce::StringArray ("OK", "CANCEL"));
    answer (LibButtonId::cancel);
    EXPECT_EQ (list().getNumRecords(), 3);

    click (LibClass::deleteButton);
    answer (LibButtonId::ok);
    EXPECT_EQ (list().getNumRecords(), 2);
    EXPECT_EQ (list().recordName (1), "Other           ");
    EXPECT_EQ (list().getFilterOn(), 1);   // the filter stays
    EXPECT_EQ (list().getNumRows(), 1);

    // Without a selection DELETE and RENAME ask nothing.
    page->libButClicked (&page->getButton (LibClass::deleteButton), LibButtonId::remove);
    page->libButClicked (&page->getButton (LibClass::renameButton), LibButtonId::rename);
    EXPECT_FALSE (page->isDialogShown());
}

TEST_F (PageFixture, RenameSetsNameAndCategoryAndTurnsTheFilterOnAgain)
{
    fill (joinRecords ({ makeRecord ("Strings 1", 3, 1), makeRecord ("Old Name", 3, 2), makeRecord ("Keys", 1, 3) }));

    page->categoryChosen (3);
    page->categoryChosen (26);   // LIST ALL
    EXPECT_TRUE (page->getFilterLabel().getText().isEmpty());
    EXPECT_EQ (list().getFilterOn(), 0);

    list().selectRow (1);
    click (LibClass::renameButton);
    EXPECT_EQ (question(), "Rename Old Name        :");
    EXPECT_EQ (page->getDialog()->getText(), "Old Name        ");
    EXPECT_TRUE (page->getDialog()->isCategoryFieldShown());
    EXPECT_EQ (page->getDialog()->getCategoryText(), "STRINGS");
    EXPECT_EQ (answerCaptions(), juce::StringArray ("OK", "CANCEL"));

    page->getDialog()->getEditor().setText ("New Name", false);
    page->getDialog()->categoryMenuChosen (4);   // "Strings" again (category 3)
    answer (LibButtonId::ok);

    EXPECT_EQ (list().recordName (1), "New Name        ");
    EXPECT_EQ (list().recordCategory (1), 3);
    EXPECT_EQ (list().getFilterOn(), 1);
    EXPECT_EQ (list().getFilterCategory(), 3);
    EXPECT_EQ (page->getFilterLabel().getText(), "Strings");
    EXPECT_EQ (list().getNumRows(), 2);
    EXPECT_EQ (list().getSelectedRow(), -1);

    // An empty name changes nothing.
    list().selectRow (0);
    click (LibClass::renameButton);
    page->getDialog()->getEditor().setText ({}, false);
    answer (LibButtonId::ok);
    EXPECT_EQ (list().recordName (0), "Strings 1       ");
}

TEST_F (PageFixture, RenameWithNoCategoryChosenBeforeFiltersOnNotAssigned)
{
    fill (joinRecords ({ makeRecord ("Bass", 8, 1), makeRecord ("Plain", 0, 2) }));
    list().selectRow (0);
    click (LibClass::renameButton);
    page->getDialog()->getEditor().setText ("Deep Bass", false);
    answer (LibButtonId::ok);

    EXPECT_EQ (list().recordName (0), "Deep Bass       ");
    EXPECT_EQ (list().getFilterOn(), 1);
    EXPECT_EQ (list().getFilterCategory(), 0);
    EXPECT_EQ (page->getFilterLabel().getText(), "- Not Assigned -");
    EXPECT_EQ (list().getNumRows(), 1);
}

TEST_F (PageFixture, ARowSelectionAppliesItsProgramToTheCurrentHostSlot)
{
    const auto records = numberedRecords (4, 70);
    fill (records);
    auto& state = processor->getState();
    auto& bank = processor->getHostPresetBank();

    // Messages are queued only while somebody listens, as an editor does.
    struct Listening : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    } editor;

    state.addListener (&editor);
    state.takeMessages();
    state.pluginProgramIndex = 9;

    list().selectRow (2);

    const auto* record = static_cast<const juce::uint8*> (records.getData()) + 2 * 256;
    EXPECT_EQ (0, memcmp (bank.copyCurrent().data(), record, 256));
    EXPECT_EQ (0, memcmp (bank.copyProgram (9).data(), record, 256));

    bool replaced = false;
    for (auto word : state.takeMessages())
        replaced = replaced || (int) (word >> 44) == MidiStateCode::editBufferReplaced;

    EXPECT_TRUE (replaced);
    state.removeListener (&editor);

    // With no host program chosen yet, slot 0 takes it.
    state.pluginProgramIndex = -1;
    list().selectRow (3);
    EXPECT_EQ (state.pluginProgramIndex.load(), 0);
    EXPECT_EQ (0, memcmp (bank.copyProgram (0).data(), record + 256, 256));
}

TEST_F (PageFixture, AddCurrentNamesANewProgramSelectsAndAppliesIt)
{
    auto& bank = processor->getHostPresetBank();
    bank.setCurrentName ("Warm Pad");
    bank.setCurrentByte (117, 24);
    fill (numberedRecords (3));

    click (LibClass::addCurrentButton);
    EXPECT_EQ (question(), "Program name:");
    EXPECT_EQ (page->getDialog()->getText(), "Warm Pad");
    EXPECT_EQ (page->getDialog()->getCategoryText(), "PADS");
    EXPECT_EQ (answerCaptions(), juce::StringArray ("OK", "CANCEL"));

    page->getDialog()->getEditor().setText ("Warmer Pad", false);
    answer (LibButtonId::ok);

    ASSERT_EQ (list().getNumRecords(), 4);
    EXPECT_EQ (list().recordName (3), "Warmer Pad      ");
    EXPECT_EQ (list().recordCategory (3), 24);
    EXPECT_EQ (list().getSelectedRow(), 3);
    EXPECT_EQ (bank.getCurrentName(), "Warmer Pad      ");   // applied

    // The same program again: a message with one OK, nothing added.
    click (LibClass::addCurrentButton);
    EXPECT_EQ (question(), "Warmer Pad Program already exists in the library.");
    EXPECT_EQ (answerCaptions(), juce::StringArray ("OK"));
    answer (LibButtonId::no);
    EXPECT_EQ (list().getNumRecords(), 4);

    // An empty name becomes "Untitled".
    bank.setCurrentByte (10, 99);
    click (LibClass::addCurrentButton);
    page->getDialog()->getEditor().setText ({}, false);
    answer (LibButtonId::ok);
    EXPECT_EQ (list().recordName (4), "Untitled        ");
}

TEST_F (PageFixture, AddCurrentSelectsTheEqualRecordNotAnUnrelatedLastRow)
{
    auto& bank = processor->getHostPresetBank();
    const auto existing = makeRecord ("Bass", 8, 11);
    fill (joinRecords ({ existing, makeRecord ("Lead", 5, 12), makeRecord ("Pad", 24, 13) }));

    // The current program is the library's first record under another name.
    bank.setCurrent (ByteArray (static_cast<const juce::uint8*> (existing.getData()), 256));
    bank.setCurrentName ("Bass Copy");

    click (LibClass::addCurrentButton);
    EXPECT_EQ (question(), "Program name:");   // not equal before the name is applied
    page->getDialog()->getEditor().setText ("Bass", false);
    answer (LibButtonId::ok);

    // Equal once named: nothing appended, the equal record selected.
    EXPECT_EQ (list().getNumRecords(), 3);
    EXPECT_EQ (list().getSelectedRow(), 0);
    EXPECT_EQ (list().getSelectedRecord(), 0);

    // With a filter that hides the equal record nothing is selected.
    bank.setCurrentName ("Bass Copy");
    page->categoryChosen (5);
    click (LibClass::addCurrentButton);
    page->getDialog()->getEditor().setText ("Bass", false);
    answer (LibButtonId::ok);
    EXPECT_EQ (list().getNumRecords(), 3);
    EXPECT_EQ (list().getSelectedRow(), -1);
}

TEST_F (PageFixture, CategoryFilterNamesTheCategoryAndRebuildsTheRows)
{
    fill (joinRecords ({ makeRecord ("a", 1, 1), makeRecord ("b", 5, 2), makeRecord ("c", 5, 3), makeRecord ("d", 0, 4) }));

    page->categoryChosen (5);
    EXPECT_EQ (page->getFilterLabel().getText(), "Bright Lead");
    EXPECT_EQ (list().getNumRows(), 2);
    EXPECT_EQ (page->getCategories().getCounter (5)->getText(), "2");
    EXPECT_EQ (page->getCategories().getCounter (2)->getText(), "");
    EXPECT_EQ (page->getCategories().getCounter (26)->getText(), "Size: 4");   // all records

    // An import rebuilds the rows unfiltered and leaves the label.
    list().fillStagingFromBlock (joinRecords ({ makeRecord ("e", 7, 5) }), 0);
    list().commitStaging (true);
    EXPECT_EQ (list().getFilterOn(), 0);
    EXPECT_EQ (page->getFilterLabel().getText(), "Bright Lead");

    // A press on the page's background turns the last filter on again.
    page->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                       page.get(), page.get(), juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (list().getFilterOn(), 1);
    EXPECT_EQ (list().getNumRows(), 2);

    page->categoryChosen (26);
    EXPECT_TRUE (page->getFilterLabel().getText().isEmpty());
    EXPECT_EQ (list().getNumRows(), 5);

    page->categoryChosen (27);   // no such button: nothing
    EXPECT_EQ (list().getFilterOn(), 0);
}

TEST_F (PageFixture, LibraryFileImportAsksEvenWhenItHoldsNoWholeRecord)
{
    const auto records = numberedRecords (3);
    const auto file = writeFile (FileMan::settingsFolder().getChildFile ("three.m_l"), libraryFileOf (records));
    const auto stub = writeFile (FileMan::settingsFolder().getChildFile ("stub.m_l"), headOf (LibraryFile::headMarker));

    chooser.chooseNext (file);
    chooseFromLoadMenu (200);
    ASSERT_EQ (chooser.dialogs.size(), 1u);
    EXPECT_EQ (chooser.dialogs[0].title, "Load Program Library");
    EXPECT_EQ (chooser.dialogs[0].filter, "*.m_l");
    EXPECT_EQ (list().getLibraryData(), records);   // empty library: replaced without a question
    EXPECT_FALSE (page->isDialogShown());

    chooser.chooseNext (stub);
    chooseFromLoadMenu (200);
    EXPECT_EQ (question(), "Append Programs?");
    answer (LibButtonId::ok);
    EXPECT_EQ (list().getLibraryData(), records);

    // Dismissed: the staging area is emptied and nothing is asked.
    list().fillStagingFromBlock (records, 0);
    chooser.dismissNext();
    chooseFromLoadMenu (200);
    EXPECT_EQ (list().getNumStaged(), 0);
    EXPECT_FALSE (page->isDialogShown());
    EXPECT_EQ (list().getLibraryData(), records);
}

TEST_F (PageFixture, ProgramBankFileWithMoreThan128DumpsAddsAtMost128RecordsNeverAnEmptyOne)
{
    ByteArray image;

    for (int i = 0; i < 130; ++i)
    {
        const auto record = makeRecord ("Dump " + juce::String (i), i % 26, i);
        juce::uint8 dump[300];
        dump[0] = 0xf0; dump[1] = 0x01; dump[2] = 0x25; dump[3] = 0x02; dump[4] = 0; dump[5] = (juce::uint8) (i & 0x7f);
        DSI_Program::packRecord (static_cast<const juce::uint8*> (record.getData()), dump + 6);
        dump[299] = 0xf7;
        image.addArray (static_cast<const juce::uint8*> (dump), (int) sizeof (dump));
    }

    const auto file = FileMan::settingsFolder().getChildFile ("many.syx");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (image.getRawDataPointer(), (size_t) image.size());

    chooser.chooseNext (file);
    chooseFromLoadMenu (300);
    ASSERT_EQ (chooser.dialogs.size(), 1u);
    EXPECT_EQ (chooser.dialogs[0].title, "Load Mopho Program Bank");

    ASSERT_EQ (list().getNumRecords(), 128);
    const juce::uint8 zeros[256] = {};

    for (int i = 0; i < 128; ++i)
    {
        EXPECT_NE (0, memcmp (list().recordData (i), zeros, 256)) << i;
        EXPECT_EQ (list().recordName (i).trimEnd(), "Dump " + juce::String (i));
    }

    // A dismissed dialog or a file without dumps asks nothing.
    chooser.dismissNext();
    chooseFromLoadMenu (300);
    chooser.chooseNext (writeFile (FileMan::settingsFolder().getChildFile ("empty.syx"), juce::MemoryBlock (40, true)));
    chooseFromLoadMenu (300);
    EXPECT_FALSE (page->isDialogShown());
    EXPECT_EQ (list().getNumRecords(), 128);
}

TEST_F (PageFixture, HostPresetBankImportTakesItsDistinctPrograms)
{
    auto& bank = processor->getHostPresetBank();
    bank.setProgramName (5, "Five");
    bank.setProgramName (6, "Six");

    chooseFromLoadMenu (777);
    EXPECT_EQ (list().getNumRecords(), 3);   // the default program once, and the two renamed ones
    EXPECT_EQ (list().recordName (1), "Five            ");
}

TEST_F (PageFixture, WhileAFileDialogIsOpenTheButtonsWait)
{
    fill (numberedRecords (2));
    click (LibClass::saveButton);
    ASSERT_TRUE (page->isFileDialogRunning());

    click (LibClass::loadButton);
    click (LibClass::clearAllButton);
    EXPECT_TRUE (menus.shown.empty());
    EXPECT_FALSE (page->isDialogShown());

    waitForFileDialog();
    click (LibClass::clearAllButton);
    EXPECT_TRUE (page->isDialogShown());
}

TEST_F (PageFixture, DoubleClickingARowPressesDone)
{
    struct Done : LibButListener
    {
        void libButClicked (LibBut*, int id) override { ids.push_back (id); }
        void libButEntered (LibBut*, int) override {}
        void libButExited (LibBut*, int) override {}
        std::vector<int> ids;
    } done;

    page->getButton (LibClass::doneButton).addListener (&done);
    page->libraryRowDoubleClicked (0, 0);
    EXPECT_EQ (done.ids, (std::vector<int> { LibButtonId::done }));
    page->getButton (LibClass::doneButton).removeListener (&done);
}

TEST_F (PageFixture, DefaultLibraryIsReadWholeAndWrittenWhenThePageGoes)
{
    const auto file = LibraryFile::defaultLibraryFile();
    EXPECT_FALSE (file.exists());

    page->loadDefaultLibrary();   // no file: nothing
    EXPECT_EQ (list().getNumRecords(), 0);

    const auto twin = makeRecord ("Twin", 2, 1);
    writeFile (file, libraryFileOf (joinRecords ({ twin, twin })));
    page->loadDefaultLibrary();
    EXPECT_EQ (list().getNumRecords(), 2);   // no duplicate test on load

    page->categoryChosen (26);
    list().fillStagingFromBlock (numberedRecords (3), 0);
    list().commitStaging (true);
    const auto expected = list().buildLibraryImage();

    page.reset();
    EXPECT_EQ (readAll (file), expected);

    // Cleared and closed: the file keeps the library it had.
    page = std::make_unique<LibClass> (*processor);
    page->loadDefaultLibrary();
    EXPECT_EQ (list().getNumRecords(), 5);
    click (LibClass::clearAllButton);
    answer (LibButtonId::no);
    EXPECT_EQ (list().getNumRecords(), 0);
    page.reset();
    EXPECT_EQ (readAll (file), expected);
}

// The fault: SAVE over the default library file replaced it with the page's
// library, without the lock and without what other instances had done to
// the file since the page read it: their records were gone, and their
// removals undone. The save is now the page's own merging write. Written
// while the page stays, the library takes in what the others added (so that
// the page's end does not take it for a record this page removed), and the
// user's view stays: filter, selected record, scroll.
TEST_F (PageFixture, SavingOverTheDefaultLibraryNoLongerDropsAnotherInstancesChanges)
{
    const auto file = LibraryFile::defaultLibraryFile();
    juce::MemoryBlock twenty;

    for (int i = 1; i <= 20; ++i)
    {
        const auto record = makeRecord ("Program " + juce::String (i), 5, i);
        twenty.append (record.getData(), record.getSize());
    }

    writeFile (file, libraryFileOf (twenty));
    page->loadDefaultLibrary();

    // This page deletes "Program 2", then filters, scrolls and selects "Program 9".
    list().selectRow (1);
    list().removeSelected();
    page->categoryChosen (5);
    list().setTopRow (3);
    list().selectRow (7);
    ASSERT_EQ (list().recordName (list().getSelectedRecord()).trimEnd(), "Program 9");

    // Another instance deletes "Program 1" and adds "Other" meanwhile.
    auto others = juce::MemoryBlock (static_cast<const char*> (twenty.getData()) + 256, 19 * 256);
    const auto other = makeRecord ("Other", 5, 99);
    others.append (other.getData(), other.getSize());
    writeFile (file, libraryFileOf (others));

    chooser.chooseNext (file);
    click (LibClass::saveButton);
    waitForFileDialog();
    EXPECT_FALSE (page->isDialogShown());

    const auto names = namesInLibraryFile (file);
    ASSERT_EQ (names.size(), 19);
    EXPECT_EQ (names[0], "Program 3");
    EXPECT_EQ (names[18], "Other");

    ASSERT_EQ (list().getNumRecords(), 19);
    EXPECT_EQ (list().getLibraryData(), juce::MemoryBlock (static_cast<const char*> (readAll (file).getData()) + 13, 19 * 256));
    EXPECT_EQ (list().getFilterOn(), 1);
    EXPECT_EQ (page->getFilterLabel().getText(), ParDes::categoryName (5));
    EXPECT_EQ (list().getTopRow(), 3);
    ASSERT_TRUE (list().hasSelectedRecord());
    EXPECT_EQ (list().recordName (list().getSelectedRecord()).trimEnd(), "Program 9");
    EXPECT_EQ (list().getRowRecord (list().getSelectedRow()), list().getSelectedRecord());
    EXPECT_EQ (page->getCategories().getCounter (CatContainer::listAll)->getText(), "Size: 19");
    EXPECT_TRUE (page->getButton (LibClass::deleteButton).isVisible());

    // "Other" is the page's own now: the page's end keeps it.
    page.reset();
    EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), names.joinIntoString (" | "));
}

// The fault: what LOAD ("From Library File") took from the default library
// file itself was taken as records the page added, so that the page's end
// appended another instance's records to the file once more, or put them
// in another order than the page showed. What the page takes from the
// default file is what the file held: when nobody writes the file after it,
// the file ends as the page shows it.
TEST_F (PageFixture, LoadingTheDefaultLibraryFileNoLongerDoublesRecords)
{
    const auto file = LibraryFile::defaultLibraryFile();
    const auto pad = makeRecord ("Pad", 3, 100), bass = makeRecord ("Bass", 4, 101);
    const auto probe = makeRecord ("Probe Two", 5, 102);

    struct Case
    {
        const char* what;
        const char* before;        // what the page does first: "", "delete Bass" or "clear"
        std::vector<int> answers;  // to "Append Programs?" and "Save the Current Library?"
        bool saveOverTheFile;      // the save that the answers ask for goes to the default file
        const char* shown;
    };

    const Case cases[] = {
        { "replaced (NO, NO)",                   "",            { LibButtonId::no, LibButtonId::no }, false,
          "Pad | Bass | Probe Two" },
        // The other instance's "Probe Two" stands beside the page's records
        // as it does without the LOAD, and its appended copy is added.
        { "appended (YES): a copy of each",      "",            { LibButtonId::ok },                  false,
          "Pad | Bass | Probe Two | Pad | Bass | Probe Two" },
        { "into the cleared library, no question", "clear",     {},                                   false,
          "Pad | Bass | Probe Two" },
        { "replaced after a save over the file", "delete Bass", { LibButtonId::no, LibButtonId::ok }, true,
          "Pad | Bass | Probe Two" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopenOnDefaultLibraryOf (joinRecords ({ pad, bass }));

        if (juce::String (c.before) == "delete Bass")
        {
            list().selectRow (1);
            list().removeSelected();
        }
        else if (juce::String (c.before) == "clear")
        {
            click (LibClass::clearAllButton);
            answer (LibButtonId::no);
        }

        // Another instance adds a program and writes the file.
        writeFile (file, libraryFileOf (joinRecords ({ pad, bass, probe })));

        chooser.chooseNext (file);

        if (c.saveOverTheFile)
            chooser.chooseNext (file);

        chooseFromLoadMenu (200);

        for (auto id : c.answers)
            answer (id);

        waitForFileDialog();
        EXPECT_FALSE (page->isDialogShown());
        EXPECT_EQ (shownNames(), juce::String (c.shown));

        page.reset();
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), juce::String (c.shown));
    }
}

namespace
{
    // LOAD of the default library file while another instance's page is
    // open on it (see LoadCase).
    void PageFixture::loadTheDefaultLibrary (const LoadCase& c)
    {
        SCOPED_TRACE (c.what);
        const auto file = LibraryFile::defaultLibraryFile();
        const auto pad = makeRecord ("Pad", 3, 100), bass = makeRecord ("Bass", 4, 101);
        reopenOnDefaultLibraryOf (joinRecords ({ pad, bass }));

        // Another instance with its library page open on the same file.
        TestProcessor anotherProcessor (false);
        auto another = std::make_unique<LibClass> (*anotherProcessor);
        another->loadDefaultLibrary();
        auto& others = another->getList();

        const auto removeRow = [] (QelFile& library, int row)
        {
            library.selectRow (row);
            library.removeSelected();
        };

        // The other instance changes its "Bass" (or adds) and writes the file.
        const auto othersDo = [&] (const juce::String& change)
        {
            if (change.isEmpty())
                return;

            ASSERT_EQ (others.recordName (1).trimEnd(), "Bass");

            if (change == "add Probe Two")
                others.addNamedProgram ("Probe Two", makeRecord ("Probe Two", 5, 102));
            else if (change == "add Probe Three")
                others.addNamedProgram ("Probe Three", makeRecord ("Probe Three", 6, 103));
            else if (change == "rename Bass")
                others.setRecordName (1, "Bassist");
            else if (change == "delete Bass")
                removeRow (others, 1);

            ASSERT_TRUE (another->saveDefaultLibrary());
        };

        const juce::String before (c.before);

        if (before == "add Mine")
            list().addNamedProgram ("Mine", makeRecord ("Mine", 7, 104));
        else if (before == "delete Pad")
            removeRow (list(), 0);
        else if (before == "delete Bass")
            removeRow (list(), 1);

        othersDo (c.othersBefore);

        chooser.chooseNext (file);       // LOAD "From Library File"

        if (! c.appends)
            chooser.chooseNext (file);   // the save that "Save the Current Library?" asks for

        chooseFromLoadMenu (200);
        ASSERT_EQ (question(), "Append Programs?");

        if (! c.appends)
        {
            answer (LibButtonId::no);
            ASSERT_EQ (question(), "Save the Current Library?");
        }

        othersDo (c.meanwhile);
        answer (LibButtonId::ok);
        waitForFileDialog();
        EXPECT_FALSE (page->isDialogShown());
        EXPECT_EQ (shownNames(), juce::String (c.shown));

        page.reset();
        EXPECT_TRUE (isWholeLibraryFile (file));
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), juce::String (c.inFile));

        // The other instance's end keeps them too.
        another.reset();
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), juce::String (c.inFile));
    }
}

// The fault: LOAD of the default library file, NO to "Append Programs?" and
// YES to "Save the Current Library?" over that same file, while another
// instance wrote it. The save merged, so that the file held what the other
// instance had added since LOAD read it, and what this page had added; the
// replace then put the older records LOAD had read into the page, and the
// page's end took every record they lacked for one it had removed. Whatever
// the page did not delete stays in the file.
TEST_F (PageFixture, ReplacingWithTheDefaultLibraryAfterSavingOverItNoLongerDropsRecordsThePageDidNotDelete)
{
    const LoadCase cases[] = {
        { "another instance adds while the question is open", "",            "add Probe Two", false, "add Probe Three",
          "Pad | Bass | Probe Two", "Pad | Bass | Probe Two | Probe Three" },
        { "the page added one before the LOAD",               "add Mine",    "add Probe Two", false, "",
          "Pad | Bass | Probe Two", "Pad | Bass | Probe Two | Mine" },
        { "both",                                             "add Mine",    "add Probe Two", false, "add Probe Three",
          "Pad | Bass | Probe Two", "Pad | Bass | Probe Two | Probe Three | Mine" },
        // Bass shows again after the LOAD: the page keeps it, as when nobody
        // else writes.
        { "the page deleted one before the LOAD, another adds", "delete Bass", "add Probe Two", false, "add Probe Three",
          "Pad | Bass | Probe Two", "Pad | Probe Two | Probe Three | Bass" },
    };

    for (const auto& c : cases)
        loadTheDefaultLibrary (c);
}

// The fault: as above, but the other instance renamed or deleted a record
// while the question was open. The replace put the record back into the
// page as LOAD had read it, and the page's end added it to the file again:
// "Bassist" kept beside "Bass" come back, a deleted "Bass" back. The page
// could not tell a record that its own save took out of the file (which the
// replace shows again, so it is written again) from one that the other
// instance took out. Another instance's rename or delete stands; what the
// page added stays, and what it deleted and LOAD showed again comes back.
TEST_F (PageFixture, AnotherInstancesRenameOrDeleteWhileTheLoadQuestionIsOpenIsNoLongerUndone)
{
    const LoadCase cases[] = {
        { "another renames",                                  "",           "add Probe Two", false, "rename Bass",
          "Pad | Bass | Probe Two", "Pad | Bassist | Probe Two" },
        { "another deletes",                                  "",           "add Probe Two", false, "delete Bass",
          "Pad | Bass | Probe Two", "Pad | Probe Two" },
        { "the page added one, another renames",              "add Mine",   "add Probe Two", false, "rename Bass",
          "Pad | Bass | Probe Two", "Pad | Bassist | Probe Two | Mine" },
        { "the page added one, another deletes",              "add Mine",   "add Probe Two", false, "delete Bass",
          "Pad | Bass | Probe Two", "Pad | Probe Two | Mine" },
        { "the page deleted another one, another renames",    "delete Pad", "add Probe Two", false, "rename Bass",
          "Pad | Bass | Probe Two", "Bassist | Probe Two | Pad" },
        { "the page deleted another one, another deletes",    "delete Pad", "add Probe Two", false, "delete Bass",
          "Pad | Bass | Probe Two", "Probe Two | Pad" },
    };

    for (const auto& c : cases)
        loadTheDefaultLibrary (c);
}

// The fault: LOAD of the default library file, YES to "Append Programs?",
// after another instance had deleted or renamed a record the page held and
// written the file. The records LOAD read became the page's base, so that
// the page's own copy of the record the other instance had taken out
// counted as one the page added, and its end wrote it back: "Pad | Bass |
// Pad" where the other had deleted "Bass", "Pad | Bass | Pad | Bassist"
// where it had renamed it. The other's delete or rename stands for the
// records the page held before the LOAD, as it does for a page that does not
// LOAD, and each appended record is added once.
TEST_F (PageFixture, AppendingTheDefaultLibraryNoLongerRevivesAnotherInstancesDeleteOrRename)
{
    const LoadCase cases[] = {
        { "nobody else writes",                               "",           "",            true, "",
          "Pad | Bass | Pad | Bass", "Pad | Bass | Pad | Bass" },
        { "another deleted one before the LOAD",              "",           "delete Bass", true, "",
          "Pad | Pad", "Pad | Pad" },
        { "another renamed one before the LOAD",              "",           "rename Bass", true, "",
          "Pad | Bassist | Pad | Bassist", "Pad | Bassist | Pad | Bassist" },
        { "the page added one, another deleted one",          "add Mine",   "delete Bass", true, "",
          "Pad | Mine | Pad", "Pad | Mine | Pad" },
        { "the page deleted another one, another renamed one", "delete Pad", "rename Bass", true, "",
          "Bassist | Pad | Bassist", "Bassist | Pad | Bassist" },
        // The appended copy of "Bass" is the page's own: the rename stands
        // for the copy the page held before.
        { "another renames while the question is open",       "",           "",            true, "rename Bass",
          "Pad | Bass | Pad | Bass", "Pad | Bassist | Pad | Bass" },
    };

    for (const auto& c : cases)
        loadTheDefaultLibrary (c);
}

// The fault: a SAVE over the default library file wrote the page's library,
// its deletions made; the page's merging write when it went then took the
// file's records for another instance's and removed the deleted records'
// equals once more.
TEST_F (PageFixture, SavingOverTheDefaultLibraryIsNotMergedAgainWhenThePageGoes)
{
    const auto file = LibraryFile::defaultLibraryFile();
    const auto twin = makeRecord ("Twin", 2, 1);
    writeFile (file, libraryFileOf (joinRecords ({ twin, twin, makeRecord ("Other", 4, 2) })));
    page->loadDefaultLibrary();

    list().selectRow (0);
    list().removeSelected();

    chooser.chooseNext (file);
    click (LibClass::saveButton);
    waitForFileDialog();
    EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), "Twin | Other");

    page.reset();
    EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), "Twin | Other");
}

TEST_F (PageFixture, NothingAnswersAPageThatHasGone)
{
    fill (numberedRecords (2));

    menus.answerNext (100);
    click (LibClass::loadButton);   // the answer is on its way
    ASSERT_TRUE (page->isLoadMenuOpen());
    page.reset();
    pumpMessages (50);

    SetUp();
    fill (numberedRecords (2));
    chooser.chooseNext (saveTarget ("late.m_l"));
    click (LibClass::saveButton);
    ASSERT_TRUE (page->isFileDialogRunning());
    page.reset();
    pumpMessages (50);
    EXPECT_FALSE (saveTarget ("late.m_l").exists());
}
