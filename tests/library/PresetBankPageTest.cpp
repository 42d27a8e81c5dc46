/*
 * Tests the PRESET BANK page as a real component in a desktop window, with menus and file dialogs
 * answered from scripts so every button path runs without a user. The fixture puts the scripted
 * runners on the link state, fills the host preset bank with 128 programs named "Preset 1" to
 * "Preset 128", then builds the page and drains the messages posted during setup. Each test
 * presses buttons or picks menu items by id, waits for the page to settle, and then checks the
 * host bank's slots, its edit buffer (the current block), the host program index, the files
 * written under the settings folder and the message codes posted. A test that swaps a runner must
 * put the fixture's runner back before it ends.
 */
#include <gtest/gtest.h>
#include "library/Plugin_Bank.h"
#include "library/PresetBankCodes.h"
#include "library/PresetBankTestSupport.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedFileChooser.h"
#include "support/ScriptedMenuRunner.h"

using namespace testing_support;
using namespace library_test;
using namespace preset_test;

namespace
{
    // Stands in for the librarian window: it listens to a button and keeps the id of every click,
    // so a test can see whether DONE reached its listener; entering and leaving are ignored.
    struct ButtonProbe : LibButListener
    {
        void libButClicked (LibBut*, int id) override  { clicked.push_back (id); }
        void libButEntered (LibBut*, int) override     {}
        void libButExited (LibBut*, int) override      {}
        // Button ids in the order they were clicked.
        std::vector<int> clicked;
    };

    // The PRESET BANK page where the librarian window puts it, in a window of
    // its own, with menus and file dialogs answered from scripts. The host
    // preset bank holds 128 named programs.
    struct PresetPageFixture : ::testing::Test
    {
        ScriptedMenuRunner menus;
        ScriptedFileChooser chooser;
        TestProcessor processor;
        // Declared after processor because it takes the processor's state, and members are built
        // in declaration order; while it is alive, posted messages stay queued for postedCodes.
        MessageWatch watch { processor->getState() };
        DesktopHost host { 1000, 600, juce::Colour (0xff373535) };
        // Held by pointer so TearDown can destroy the page and pump the messages it left while the
        // host and processor still exist, and so a test can build a page of its own.
        std::unique_ptr<Plugin_Bank> page;

        void SetUp() override
        {
            // The runners go on the state before the page is built.
            state().setMenuRunner (&menus);
            state().setFileChooserRunner (&chooser);
            // Seed 0 makes slot n's bytes depend on n alone, so each slot differs from the others.
            fillHostBank (*processor, "Preset", 0);

            page = std::make_unique<Plugin_Bank> (*processor);
            page->setBounds (0, 50, 1000, 528);
            host.addAndMakeVisible (*page);
            // Lets the layout and any queued startup work run before the tests look at the page.
            pumpMessages (20);
            // Drops what setup posted, so postedCodes later returns only what a test caused.
            state().takeMessages();
        }

        void TearDown() override
        {
            page.reset();
            // Runs callbacks still queued for the destroyed page before the host and processor go.
            pumpMessages (10);
        }

        MidiCntrState& state() const    { return processor->getState(); }
        Bank_Program& bank() const      { return processor->getHostPresetBank(); }
        Plugin_File& list() const       { return page->getPresetList(); }
        // Looks a button up by its order constant on the page, not by its id.
        LibBut& button (int order) const { return page->getButton (order); }

        // (50, 17) is the middle of a 100 by 34 button.
        void press (int order)          { mouse::click (button (order), { 50, 17 }); }

        void settle()
        {
            // Waits up to 3000 ms until no menu and no file dialog is open, so the checks that
            // follow see the result of the chosen item.
            pumpUntil ([&] { return ! page->isMenuOpen() && ! page->isFileDialogRunning(); }, 3000);
        }

        void chooseFromMenu (int order, int itemId)
        {
            // The answer is queued before the press, since the menu is opened while the press is
            // handled.
            menus.answerNext (itemId);
            press (order);
            settle();
        }

        void clickRow (int shownRow)
        {
            // Rows are 34 pixels high and counted from the first shown row: after a scroll to 20,
            // clickRow (3) clicks at y = 119 and hits row 23.
            mouse::click (list(), { 100, shownRow * 34 + 17 });
        }

        juce::File fxFolder() const
        {
            // writeFile creates this folder when a test first writes into it.
            return FileMan::settingsFolder().getChildFile ("fx");
        }

        // Answers the open question with its OK button.
        void pressOk()
        {
            // A fatal assertion here leaves only this helper, not the test that called it.
            ASSERT_TRUE (page->isDialogShown());
            mouse::click (page->getDialog()->getOkButton(), { 50, 17 });
        }

        static std::vector<std::pair<int, juce::String>> itemsOf (const ScriptedMenuRunner::ShownMenu& menu)
        {
            // Flattens a shown menu into (id, text) pairs, with each separator as (0, "-"), so a
            // whole menu compares with a single vector.
            std::vector<std::pair<int, juce::String>> items;

            for (const auto& item : menu.items)
                items.push_back ({ item.isSeparator ? 0 : item.id, item.isSeparator ? juce::String ("-") : item.text });

            return items;
        }
    };
}

//==============================================================================
TEST_F (PresetPageFixture, LayoutButtonsAndHints)
{
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (20, 10, 334, 510));
    EXPECT_EQ (list().getListWidth(), 302);
    EXPECT_EQ (page->getHintLabel().getBounds(), juce::Rectangle<int> (400, 498, 400, 24));

    struct Expected { int order; int id; const char* caption; juce::Rectangle<int> bounds; const char* hint; };
    // Each button's order constant, id, caption, bounds and hint.
    const Expected expectedButtons[] =
    {
        { Plugin_Bank::loadButton,       1211, "LOAD",        { 880, 10, 100, 34 },   "Load preset or preset bank from files." },
        { Plugin_Bank::saveButton,       1209, "SAVE",        { 880, 50, 100, 34 },   "Save th current preset or preset bank." },
        { Plugin_Bank::applyButton,      1206, "APPLY",       { -880, 438, 100, 34 }, "Apply the current preset from the preset bank." },
        { Plugin_Bank::renameButton,     1203, "RENAME",      { 880, 398, 100, 34 },  "Rename the current preset." },
        { Plugin_Bank::setCurrentButton, 1316, "SET CURRENT", { 880, 358, 100, 34 },  "Import current preset to the preset bank." },
        { Plugin_Bank::doneButton,       1201, "DONE",        { 880, 488, 100, 34 },  "" },
    };

    for (const auto& expected : expectedButtons)
    {
        // Tags each failure with the caption of the button being checked.
        SCOPED_TRACE (expected.caption);
        EXPECT_EQ (button (expected.order).getId(), expected.id);
        EXPECT_EQ (button (expected.order).getCaption(), expected.caption);
        EXPECT_EQ (button (expected.order).getBounds(), expected.bounds);
        EXPECT_EQ (button (expected.order).getHint(), expected.hint);
        EXPECT_EQ (button (expected.order).getFontHeight(), 12.0f);
    }

    // APPLY never shows; RENAME only with a selected row.
    EXPECT_FALSE (button (Plugin_Bank::applyButton).isVisible());
    // No row is selected after setup.
    EXPECT_FALSE (button (Plugin_Bank::renameButton).isVisible());

    for (int order : { Plugin_Bank::loadButton, Plugin_Bank::saveButton, Plugin_Bank::setCurrentButton, Plugin_Bank::doneButton })
        EXPECT_TRUE (button (order).isVisible()) << order;

    // Selecting row 2 shows RENAME.
    clickRow (2);
    EXPECT_TRUE (button (Plugin_Bank::renameButton).isVisible());
    EXPECT_FALSE (button (Plugin_Bank::applyButton).isVisible());

    // Hints follow the mouse.
    mouse::move (button (Plugin_Bank::saveButton), { 50, 17 });
    EXPECT_EQ (page->getHintLabel().getText(), "Save th current preset or preset bank.");
    // A spot of the page with no button under it clears the hint.
    mouse::move (*page, { 600, 300 });
    EXPECT_EQ (page->getHintLabel().getText(), "");
}

TEST_F (PresetPageFixture, ARowClickMakesTheSlotTheHostsCurrentProgramAndTheEditBuffer)
{
    // Row 20 becomes the first shown row.
    list().setScrollPosition (20);
    clickRow (3);

    EXPECT_EQ (list().getSelectedRow(), 23);
    EXPECT_EQ (processor->getCurrentProgram(), 23);
    // The edit buffer is loaded from slot 23.
    EXPECT_EQ (bank().getCurrentBlock(), bank().getProgramBlock (23));

    // Takes the codes once, since postedCodes empties the queue.
    const auto codes = postedCodes (state());
    EXPECT_TRUE (posted (codes, MidiStateCode::editBufferReplaced));
    EXPECT_TRUE (posted (codes, MidiStateCode::hostProgramSelected));
}

TEST_F (PresetPageFixture, ADoubleClickOnARowClosesAsDoneDoes)
{
    // Listens to DONE the way the librarian window would.
    ButtonProbe window;
    button (Plugin_Bank::doneButton).addListener (&window);

    clickRow (1);
    // A second click on the same row makes a double click: DONE's listener gets id 1201 once and
    // the page reports change code 1113.
    clickRow (1);
    EXPECT_EQ (window.clicked, std::vector<int> ({ 1201 }));
    EXPECT_EQ (page->getChangeCode(), 1113);
}

//==============================================================================
TEST_F (PresetPageFixture, TheLoadMenuOffersFilesAndTheSynthesizersBanks)
{
    // No answer is queued, so the menu is shown and then dismissed.
    press (Plugin_Bank::loadButton);
    settle();

    ASSERT_EQ (menus.shown.size(), 1u);
    // The menu is anchored on the LOAD button.
    EXPECT_EQ (menus.shown[0].target, &button (Plugin_Bank::loadButton));

    // Items 10, 11 and 14 open file dialogs; items 100 to 102 copy synthesizer banks A to C.
    const std::vector<std::pair<int, juce::String>> expected =
    {
        { 11, "Load Single Preset File" }, { 10, "Load Preset Bank File" }, { 0, "-" },
        { 14, "Load Program Bank From File" }, { 0, "-" },
        { 100, "Load From Program Bank A" }, { 101, "Load From Program Bank B" }, { 102, "Load From Program Bank C" },
    };
    EXPECT_EQ (itemsOf (menus.shown[0]), expected);

    // Dismissed: nothing changes.
    EXPECT_EQ (bank().getProgramName (0), "Preset 1        ");
    EXPECT_TRUE (chooser.dialogs.empty());
}

// Fault: after LOAD replaced the host's programs the edit buffer still held
// the old current program, and the next preset save wrote it back over the
// program just loaded.
TEST_F (PresetPageFixture, LoadFromProgramBankBReplacesEverySlotAndReloadsTheEditBuffer)
{
    // Synthesizer bank index 1 is bank B, the one item 101 loads.
    auto& synthB = *state().getSynthBank (1);
    state().pluginProgramIndex = 7;
    // The edit buffer differs from what slot 7 holds before and after the load.
    bank().setCurrentBytes (bytesOf (makeRecord ("Unsaved Edit", 2, 77)), 256);
    // Only messages posted by the load are checked below.
    state().takeMessages();

    chooseFromMenu (Plugin_Bank::loadButton, 101);

    // ASSERT stops at the first differing slot and reports its number.
    for (int slot = 0; slot < 128; ++slot)
        ASSERT_EQ (bank().getProgramBlock (slot), synthB.getProgramBlock (slot)) << slot;

    EXPECT_EQ (state().pluginProgramIndex.load(), 7);
    // The index stays 7, and the edit buffer is reloaded from the newly loaded slot 7.
    EXPECT_EQ (bank().getCurrentBlock(), synthB.getProgramBlock (7));
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));

    // The next preset save keeps the loaded program.
    const auto file = fxFolder().getChildFile ("after.fxp");
    // Item 21 saves a single preset: a 29-byte header and then the 256-byte edit buffer.
    chooser.chooseNext (file);
    chooseFromMenu (Plugin_Bank::saveButton, 21);
    EXPECT_EQ (slice (readAll (file), 29, 256), synthB.getProgramBlock (7));
    EXPECT_EQ (bank().getProgramBlock (7), synthB.getProgramBlock (7));
}

TEST_F (PresetPageFixture, AProgramBankFileOfFiveDumpsReplacesTheFirstFiveSlotsOnly)
{
    // Four bytes that are no dump come before the first dump.
    juce::MemoryBlock syx ("junk", 4);
    std::vector<juce::MemoryBlock> records;

    for (int i = 0; i < 5; ++i)
    {
        records.push_back (makeRecord ("From Syx " + juce::String (i + 1), 4, 600 + i));
        // Each dump is for bank 2 and programs 90 to 94, yet the records land in slots 0 to 4 in
        // file order.
        syx.append (programDump (records.back(), 2, 90 + i).getData(), 300);
    }

    const auto file = writeFile (fxFolder().getChildFile ("five.syx"), syx);
    // Kept to show that slot 5 is left alone.
    const auto slot5 = bank().getProgramBlock (5);

    // The current slot is among those replaced: the edit buffer follows it.
    state().pluginProgramIndex = 2;
    chooser.chooseNext (file);
    chooseFromMenu (Plugin_Bank::loadButton, 14);

    ASSERT_EQ (chooser.dialogs.size(), 1u);
    // The title is checked on the one dialog this load opened.
    EXPECT_EQ (chooser.dialogs[0].title, "Load Mopho Program Bank");

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bank().getProgramBlock (i), records[(size_t) i]) << i;

    EXPECT_EQ (bank().getProgramBlock (5), slot5);
    EXPECT_EQ (bank().getProgramName (127), "Preset 128      ");
    EXPECT_EQ (bank().getCurrentBlock(), records[2]);

    // The current slot is not among them: unsaved edits stay.
    const auto edit = makeRecord ("Unsaved Edit", 2, 77);
    // Slot 40 lies outside slots 0 to 4.
    state().pluginProgramIndex = 40;
    bank().setCurrentBytes (bytesOf (edit), 256);
    // Restores the slot names without touching the edit buffer set just above.
    fillHostBank (*processor, "Preset", 0);
    chooser.chooseNext (file);
    chooseFromMenu (Plugin_Bank::loadButton, 14);
    EXPECT_EQ (bank().getProgramBlock (4), records[4]);
    EXPECT_EQ (bank().getCurrentBlock(), edit);

    // A file with no dump leaves the bank as it is.
    fillHostBank (*processor, "Preset", 0);
    // 2000 zero bytes hold no dump.
    chooser.chooseNext (writeFile (fxFolder().getChildFile ("none.syx"), juce::MemoryBlock (2000, true)));
    chooseFromMenu (Plugin_Bank::loadButton, 14);
    EXPECT_EQ (bank().getProgramName (0), "Preset 1        ");
}

//==============================================================================
TEST_F (PresetPageFixture, TheSaveMenuWithNoHostProgramYetOffersSlotOneAndSetsTheIndex)
{
    // A fresh processor has no host program yet, shown as -1.
    ASSERT_EQ (state().pluginProgramIndex.load(), -1);
    bank().setProgramName (0, "Brass Section");

    // The press alone sets the index to 0, though the menu is then dismissed.
    press (Plugin_Bank::saveButton);
    settle();

    ASSERT_EQ (menus.shown.size(), 1u);
    const std::vector<std::pair<int, juce::String>> expected =
        { { 21, "Save Brass Section Preset as" }, { 20, "Save Preset Bank as" } };
    // Item 21 names slot 0's program with the trailing blanks of its stored name removed.
    EXPECT_EQ (itemsOf (menus.shown[0]), expected);
    EXPECT_EQ (state().pluginProgramIndex.load(), 0);
}

TEST_F (PresetPageFixture, SavingAPresetAndABankOverExistingFilesLeavesWholeChunks)
{
    // Slot 33 holds "Preset 34", so the dialog starts at that name.
    state().pluginProgramIndex = 33;
    const auto edit = makeRecord ("Edited", 9, 4242);
    bank().setCurrentBytes (bytesOf (edit), 256);

    // 9999 bytes become exactly 285 (29 + 256) after the save, so the old file is replaced as a
    // whole.
    const auto presetFile = writeFile (fxFolder().getChildFile ("old.fxp"), juce::MemoryBlock (9999, true));
    chooser.chooseNext (presetFile);
    chooseFromMenu (Plugin_Bank::saveButton, 21);

    ASSERT_EQ (chooser.dialogs.size(), 1u);
    EXPECT_EQ (chooser.dialogs[0].title, "Save FX Preset");
    EXPECT_EQ (chooser.dialogs[0].filter, "*.fxp");
    EXPECT_EQ (chooser.dialogs[0].startFile, FileMan::settingsFolder().getChildFile ("Preset 34"));

    const auto preset = readAll (presetFile);
    ASSERT_EQ (preset.getSize(), 285u);
    EXPECT_EQ (slice (preset, 0, 29), header ("MophoPluginSettingsVersion100"));
    EXPECT_EQ (slice (preset, 29, 256), edit);

    // The 50000-byte file is replaced by 33050 bytes: a 25-byte header, 128 slots of 256 bytes
    // (ending at 32793), the 256-byte edit buffer (ending at 33049) and one index byte.
    const auto bankFile = writeFile (fxFolder().getChildFile ("old.fxb"), juce::MemoryBlock (50000, true));
    chooser.chooseNext (bankFile);
    chooseFromMenu (Plugin_Bank::saveButton, 20);

    ASSERT_EQ (chooser.dialogs.size(), 2u);
    EXPECT_EQ (chooser.dialogs[1].title, "Save FX Preset Bank");
    EXPECT_EQ (chooser.dialogs[1].startFile, FileMan::settingsFolder().getChildFile ("Mopho Preset Bank"));

    const auto saved = readAll (bankFile);
    ASSERT_EQ (saved.getSize(), 33050u);
    EXPECT_EQ (slice (saved, 0, 25), header ("MophoPluginBankVersion100"));
    // Slot 33 starts at 25 + 33 * 256 = 8473 and holds the edit buffer, stored into the current
    // slot on save.
    EXPECT_EQ (slice (saved, 25 + 33 * 256, 256), edit);
    EXPECT_EQ (slice (saved, 32793, 256), edit);
    // The last byte is the host program index, 33.
    EXPECT_EQ (bytesOf (saved)[33049], 33);
    EXPECT_FALSE (page->isDialogShown());

    // A name without an extension gets it.
    chooser.chooseNext (fxFolder().getChildFile ("plain"));
    // "plain" has no extension, so ".fxb" is added.
    chooseFromMenu (Plugin_Bank::saveButton, 20);
    EXPECT_EQ (fxFolder().getChildFile ("plain.fxb").getSize(), 33050);
}

// Fault: the program name was proposed as the file name as it stood, so "/",
// ".." and ":" in it led the dialog out of the settings folder or made a
// name the file system refuses.
TEST_F (PresetPageFixture, AProgramNameWithFolderCharactersProposesALegalNameInTheFolder)
{
    struct Case { const char* name; const char* proposed; };
    const Case cases[] =
    {
        { "../../etc:x/..",   "etcx" },
        { "..",               "Untitled" },
        { "  /\\:  ",         "Untitled" },
        { "Fat Bass: Deep",   "Fat Bass Deep" },
        { ".hidden lead.",    "hidden lead" },
        { "Lead #3; @home",   "Lead #3; @home" },   // what a name may hold stays
    };

    // Slot 3's name is changed for each case.
    state().pluginProgramIndex = 3;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The static helper is checked directly, then through the start file the dialog proposes.
        EXPECT_EQ (Plugin_Bank::proposedPresetFileName (c.name), c.proposed);

        bank().setProgramName (3, c.name);
        // Cleared each time so dialogs[0] is this case's dialog.
        chooser.dialogs.clear();
        chooseFromMenu (Plugin_Bank::saveButton, 21);   // dismissed

        ASSERT_EQ (chooser.dialogs.size(), 1u);
        const auto start = chooser.dialogs[0].startFile;
        // Whatever the name holds, the proposal stays directly in the settings folder.
        EXPECT_EQ (start.getParentDirectory(), FileMan::settingsFolder());
        EXPECT_EQ (start.getFileName(), c.proposed);
    }

    // Characters below code 32 are stored in names but make no file name.
    EXPECT_EQ (Plugin_Bank::proposedPresetFileName (juce::String::charToString (20) + "Lead"), "Lead");
}

// Fault: a save that could not be written said nothing and had already
// deleted the old file.
TEST_F (PresetPageFixture, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    // A folder of its own, so locking it leaves the rest of fx writable.
    const auto locked = fxFolder().getChildFile ("locked");
    locked.createDirectory();
    const juce::MemoryBlock old ("the old preset", 14);
    // Written before the lock, while the folder can still be written.
    const auto target = writeFile (locked.getChildFile ("Kept.fxp"), old);

    {
        // The lock lasts only for this block; its destructor restores the mode and the user before
        // the checks and TearDown write files.
        UnwritableFolder lock (locked);
        ASSERT_TRUE (lock.usable());
        chooser.chooseNext (target);
        chooseFromMenu (Plugin_Bank::saveButton, 21);
    }

    EXPECT_EQ (readAll (target), old);
    // The failure is reported in the page's dialog, showing a title and OK only.
    ASSERT_TRUE (page->isDialogShown());
    auto& dialog = *page->getDialog();
    EXPECT_EQ (dialog.getTitleLabel().getText(), "The preset file could not be written.");
    EXPECT_FALSE (dialog.getEditor().isVisible());
    EXPECT_FALSE (dialog.getCancelButton().isVisible());
    EXPECT_FALSE (dialog.getNoButton().isVisible());
    EXPECT_FALSE (dialog.isCategoryFieldShown());

    pressOk();
    EXPECT_FALSE (page->isDialogShown());
    // A closed dialog is parked off the page at (-100, -100).
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (-100, -100, 50, 50));
}

TEST_F (PresetPageFixture, LoadingPresetAndBankFilesThroughTheMenu)
{
    // Slot 6 is current, so a single preset load fills slot 6 and the edit buffer.
    state().pluginProgramIndex = 6;

    // 29 header bytes and one 256-byte record, as a preset save writes them.
    auto presetChunk = header ("MophoPluginSettingsVersion100");
    const auto program = makeRecord ("Loaded Preset", 11, 321);
    presetChunk.append (program.getData(), 256);
    chooser.chooseNext (writeFile (fxFolder().getChildFile ("one.fxp"), presetChunk));
    chooseFromMenu (Plugin_Bank::loadButton, 11);

    EXPECT_EQ (chooser.dialogs.back().title, "Load FX Preset");
    EXPECT_EQ (chooser.dialogs.back().filter, "*.fxp");
    EXPECT_EQ (bank().getProgramBlock (6), program);
    EXPECT_EQ (bank().getCurrentBlock(), program);

    // A whole bank file brings its current program, which the list shows.
    chooser.chooseNext (writeFile (fxFolder().getChildFile ("all.fxb"), bankChunk ("Loaded", 50, 90)));
    // bankChunk's index byte is 90, so slot 90 becomes current and the list selects it and scrolls
    // it to the top.
    chooseFromMenu (Plugin_Bank::loadButton, 10);

    EXPECT_EQ (chooser.dialogs.back().title, "Load FX Preset Bank");
    EXPECT_EQ (bank().getProgramName (90), "Loaded 91       ");
    EXPECT_EQ (state().pluginProgramIndex.load(), 90);
    EXPECT_EQ (list().getSelectedRow(), 90);
    EXPECT_EQ (list().getFirstVisibleRow(), 90);

    // A dismissed dialog and a missing file change nothing.
    chooser.dismissNext();
    // Dismissed, then a file that does not exist: neither loads anything.
    chooseFromMenu (Plugin_Bank::loadButton, 10);
    chooser.chooseNext (fxFolder().getChildFile ("missing.fxb"));
    chooseFromMenu (Plugin_Bank::loadButton, 10);
    EXPECT_EQ (bank().getProgramName (90), "Loaded 91       ");
}

//==============================================================================
// Fault: renaming the current slot left the edit buffer with the old name and
// category, so the next preset save (or host chunk) brought the old name back.
TEST_F (PresetPageFixture, RenamingTheCurrentSlotRenamesTheEditBufferSoAPresetSaveKeepsIt)
{
    // Slot 4 becomes current, so renaming it touches the edit buffer too.
    clickRow (4);
    ASSERT_EQ (processor->getCurrentProgram(), 4);
    state().takeMessages();

    press (Plugin_Bank::renameButton);
    ASSERT_TRUE (page->isDialogShown());
    auto& dialog = *page->getDialog();
    // The dialog is tagged with RENAME's id 1203 and carries slot 4 as its detail and 4 (slot 4
    // mod 26) as its category.
    EXPECT_EQ (dialog.getTitleLabel().getText(), "Rename Preset 5:");
    EXPECT_EQ (dialog.getText(), "Preset 5");
    EXPECT_EQ (dialog.getCategory(), 4);
    EXPECT_EQ (dialog.getTag(), 1203);
    EXPECT_EQ (dialog.getDetail(), 4);
    EXPECT_EQ (dialog.getOkButton().getCaption(), "OK");
    EXPECT_EQ (dialog.getCancelButton().getCaption(), "CANCEL");
    EXPECT_FALSE (dialog.getNoButton().isVisible());
    EXPECT_EQ (dialog.getBounds(), page->getLocalBounds());

    dialog.getEditor().setText ("Deep Growl", false);
    dialog.categoryMenuChosen (11);   // "Res Bass", category 10
    pressOk();

    // Stored names are padded with blanks to 16 characters.
    EXPECT_EQ (bank().getProgramName (4), "Deep Growl      ");
    EXPECT_EQ (bank().getCategory (4), 10);
    EXPECT_EQ (bank().getCurrentName(), "Deep Growl      ");
    EXPECT_EQ (bank().getCurrentCategory(), 10);
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));

    const auto file = fxFolder().getChildFile ("renamed.fxp");
    chooser.chooseNext (file);
    chooseFromMenu (Plugin_Bank::saveButton, 21);
    const auto saved = readAll (file);
    EXPECT_EQ (DSI_Program::readName (bytesOf (saved) + 29), "Deep Growl      ");
    // In the saved preset the category sits at 29 + 117, after the header.
    EXPECT_EQ (bytesOf (saved)[29 + 117], 10);
    EXPECT_EQ (chooser.dialogs.back().startFile.getFileName(), "Deep Growl");

    // Another slot: the edit buffer stays.
    clickRow (6);
    // Selecting slot 6 and then slot 4 reloads the edit buffer from slot 4 after the rename.
    clickRow (4);
    const auto current = bank().getCurrentBlock();
    // The shown row moves to 9 while slot 4 stays current, so the rename below targets slot 9.
    list().showRow (9);
    page->refresh();
    press (Plugin_Bank::renameButton);
    dialog.getEditor().setText ("Other", false);
    pressOk();
    EXPECT_EQ (bank().getProgramName (9), "Other           ");
    EXPECT_EQ (bank().getCurrentBlock(), current);
}

TEST_F (PresetPageFixture, RenameWithAnEmptyTextKeepsTheNameButStoresTheCategory)
{
    // Slot 7 becomes current.
    clickRow (7);
    press (Plugin_Bank::renameButton);
    auto& dialog = *page->getDialog();
    dialog.getEditor().setText ({}, false);
    // Menu item 25 is category 24, one below the item id.
    dialog.categoryMenuChosen (25);   // "Pads", category 24
    pressOk();

    EXPECT_EQ (bank().getProgramName (7), "Preset 8        ");
    EXPECT_EQ (bank().getCategory (7), 24);
    EXPECT_EQ (bank().getCurrentName(), "Preset 8        ");
    EXPECT_EQ (bank().getCurrentCategory(), 24);

    // CANCEL changes nothing.
    press (Plugin_Bank::renameButton);
    dialog.getEditor().setText ("Never", false);
    mouse::click (dialog.getCancelButton(), { 50, 17 });
    EXPECT_FALSE (page->isDialogShown());
    EXPECT_EQ (bank().getProgramName (7), "Preset 8        ");
}

//==============================================================================
TEST_F (PresetPageFixture, SetCurrentProposesUntitledForADashedNameAndStoresIntoTheChosenSlot)
{
    // Slot 3 is current, and the edit buffer's name starts with dashes.
    state().pluginProgramIndex = 3;
    auto edit = makeRecord ("---Init", 0, 55);
    bank().setCurrentBytes (bytesOf (edit), 256);

    press (Plugin_Bank::setCurrentButton);
    ASSERT_TRUE (page->isSetCurrentShown());
    auto& panel = *page->getSetCurrentPanel();
    EXPECT_EQ (panel.getBounds(), page->getLocalBounds());
    EXPECT_EQ (panel.getText(), "Untitled");
    EXPECT_EQ (panel.getSlot(), 3);
    // The chooser shows the slot's 1-based number, four blanks and the padded name.
    EXPECT_EQ (panel.getChooserText(), "4    Preset 4        ");
    EXPECT_EQ (panel.getChooserField(), juce::Rectangle<int> (360, 140, 280, 30));
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (390, 256, 100, 34));
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (510, 256, 100, 34));

    // The slot field opens the menu of the 128 slots; slot 12 (shown as 13) is chosen.
    menus.answerNext (1012);
    mouse::click (panel, panel.getChooserField().getCentre());
    // Waits up to 2000 ms for the scripted answer to close the slot menu.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.isSlotMenuOpen(); }, 2000));
    ASSERT_EQ (menus.shown.size(), 1u);
    const auto& items = menus.shown[0].items;
    ASSERT_EQ (items.size(), 128u);
    EXPECT_EQ (items.front().id, 1000);
    EXPECT_EQ (items.front().text, "1    Preset 1        ");
    EXPECT_EQ (items.back().id, 1127);
    EXPECT_EQ (items.back().text, "128    Preset 128      ");
    EXPECT_EQ (panel.getSlot(), 12);
    EXPECT_EQ (panel.getChooserText(), "13    Preset 13       ");

    state().takeMessages();
    mouse::click (panel.getOkButton(), { 50, 17 });

    EXPECT_FALSE (page->isSetCurrentShown());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-100, -100, 50, 50));

    // The stored record is the edit buffer under the panel's name "Untitled".
    DSI_Program::writeName (static_cast<juce::uint8*> (edit.getData()), "Untitled");
    EXPECT_EQ (bank().getProgramBlock (12), edit);
    // The chosen slot becomes the host's current program and the list selects it, while slot 3
    // keeps its program.
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (bank().getCurrentBlock(), edit);
    EXPECT_EQ (list().getSelectedRow(), 12);
    EXPECT_EQ (bank().getProgramName (3), "Preset 4        ");
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::hostProgramSelected));
}

// Storing into the current slot under a new name: the edit buffer takes the
// name too (selecting the program that is already current keeps the edit
// buffer as it is).
TEST_F (PresetPageFixture, SetCurrentIntoTheCurrentSlotRenamesTheEditBuffer)
{
    // Slot 5 becomes current.
    clickRow (5);
    // Changes only the edit buffer, not slot 5.
    bank().setCurrentByte (20, 99);   // an unsaved edit

    press (Plugin_Bank::setCurrentButton);
    auto& panel = *page->getSetCurrentPanel();
    EXPECT_EQ (panel.getText(), "Preset 6");
    panel.getEditor().setText ("Kept Edit", false);
    state().takeMessages();
    mouse::click (panel.getOkButton(), { 50, 17 });

    EXPECT_EQ (bank().getProgramName (5), "Kept Edit       ");
    EXPECT_EQ (bank().getCurrentName(), "Kept Edit       ");
    // The store copies the whole edit buffer, so the changed byte reaches slot 5.
    EXPECT_EQ (bank().getByte (5, 20), 99);
    EXPECT_EQ (bank().getCurrentByte (20), 99);
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));

    // CANCEL stores nothing.
    press (Plugin_Bank::setCurrentButton);
    panel.getEditor().setText ("Not Stored", false);
    mouse::click (panel.getCancelButton(), { 50, 17 });
    EXPECT_FALSE (page->isSetCurrentShown());
    EXPECT_EQ (bank().getProgramName (5), "Kept Edit       ");
}

TEST_F (PresetPageFixture, ButtonsOtherThanDoneWaitWhileAFileDialogIsOpen)
{
    // No scripted answer yet: the dialog stays open until one is given.
    struct HeldChooser : FileChooserRunner
    {
        // Keeps the result callback without calling it, so the dialog stays open until the test
        // calls it; yes/no questions are never answered.
        void launch (juce::Component*, const juce::String&, const juce::File&, const juce::String&, int,
                     std::function<void (const juce::File&)> r) override   { result = std::move (r); }
        void askYesNo (juce::Component*, const juce::String&, const juce::String&, std::function<void (bool)>) override {}
        std::function<void (const juce::File&)> result;
    } held;

    // The fixture's page is replaced by a new one built after the swap.
    state().setFileChooserRunner (&held);
    page = std::make_unique<Plugin_Bank> (*processor);
    page->setBounds (0, 50, 1000, 528);
    host.addAndMakeVisible (*page);

    // Starts the bank file load directly, without the LOAD menu.
    page->loadMenuChosen (PresetBankMenu::loadBankFile);
    ASSERT_TRUE (page->isFileDialogRunning());

    press (Plugin_Bank::setCurrentButton);
    // Both presses are ignored while the dialog runs: no panel, no menu.
    press (Plugin_Bank::loadButton);
    EXPECT_FALSE (page->isSetCurrentShown());
    EXPECT_TRUE (menus.shown.empty());

    ButtonProbe window;
    button (Plugin_Bank::doneButton).addListener (&window);
    // DONE still reaches its listener.
    press (Plugin_Bank::doneButton);
    EXPECT_EQ (window.clicked.size(), 1u);

    // An empty file ends the dialog as dismissed.
    held.result (juce::File());
    EXPECT_FALSE (page->isFileDialogRunning());
    page.reset();
    // The state must not keep a pointer to held, which is destroyed when the test returns.
    state().setFileChooserRunner (&chooser);
}
