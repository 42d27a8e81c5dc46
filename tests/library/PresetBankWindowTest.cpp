/*
 * Drives the full editor with the librarian window open on the PRESET BANK page and checks what
 * reaches the window, the host and the editor. The fixture fills all 128 host bank slots before it
 * builds the editor, so the page's list starts with every program. HostView then watches the
 * processor the way a host would, only through listener callbacks. Selections, program changes and
 * editor updates arrive asynchronously, so the tests use simulated mouse events and pump the
 * message loop. The last test saves images of the page in three states.
 */
#include <gtest/gtest.h>
#include "editor/MainComp.h"
#include "library/Lib_Manager_Win.h"
#include "library/Plugin_Bank.h"
#include "library/PresetBankCodes.h"
#include "library/PresetBankTestSupport.h"
#include "pages/EditorPanel.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ShownDialogs.h"

using namespace testing_support;
using namespace library_test;
using namespace preset_test;

// Deprecated-declaration warnings stay off from here to the matching END macro at the end of the
// file, which covers the index-based parameter calls that HostView makes.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // The host's side of the processor: the program parameters and the
    // current program as a host keeps them, changed only by what the
    // processor reports.
    struct HostView : juce::AudioProcessorListener
    {
        // The starting values are read before the view registers, so a parameter that is never
        // reported afterwards still counts as current in numStale.
        explicit HostView (RavlexAudioProcessor& p) : processor (p)
        {
            for (int i = 0; i < HostParam::numProgramParams; ++i)
                values[(size_t) i] = processor.getParameter (i);

            processor.addListener (this);
        }

        ~HostView() override   { processor.removeListener (this); }

        // Indices outside the program parameters are ignored, which keeps every write inside the
        // fixed-size values array.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (juce::isPositiveAndBelow (index, HostParam::numProgramParams))
                values[(size_t) index] = value;
        }

        // Only notifications flagged as program changes are counted; a test waits for this count
        // to become nonzero.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                ++programChanges;
        }

        // Counts the program parameters whose last reported value differs from what the processor
        // holds now; zero means every change has reached the host.
        int numStale() const
        {
            int stale = 0;

            for (int i = 0; i < HostParam::numProgramParams; ++i)
                stale += values[(size_t) i] != processor.getParameter (i) ? 1 : 0;

            return stale;
        }

        RavlexAudioProcessor& processor;
        std::array<float, HostParam::numProgramParams> values {};
        int programChanges = 0;
    };

    // The editor of a processor whose host preset bank holds 128 named
    // programs, with the librarian window open on the PRESET BANK page.
    struct PresetWindowFixture : ::testing::Test
    {
        TestProcessor processor;
        std::unique_ptr<EditorWindow> editor;

        void SetUp() override
        {
            // The bank is filled before the editor exists, so the page builds its list from the
            // named programs.
            fillPresets();
            editor = std::make_unique<EditorWindow> (*processor);
            // Hides the about panel and opens the librarian, then pumps messages so the window's
            // asynchronous setup has run before a test starts.
            main().showAboutPanel (false, 0);
            main().openLibrarian();
            pumpMessages (30);
        }

        void TearDown() override
        {
            // The editor is destroyed first, then the pump handles the messages posted while it
            // closes.
            editor.reset();
            pumpMessages (20);
        }

        void fillPresets()
        {
            const char* names[] = { "Warm Pad", "Fat Bass", "Glass Keys", "Sync Lead", "Slow Strings",
                                    "Rubber Bass", "Choir Pad", "Bell Keys" };
            const int categories[] = { 24, 8, 1, 7, 3, 10, 24, 1 };
            auto& bank = processor->getHostPresetBank();

            // Names and categories repeat every eight slots, and the suffix counts the rounds.
            // Slot 42 takes names[42 % 8] = "Glass Keys", the suffix 42 / 8 + 1 = 6, and category
            // 1.
            for (int slot = 0; slot < 128; ++slot)
                bank.setProgramBlock (slot, makeRecord (juce::String (names[slot % 8]) + " " + juce::String (slot / 8 + 1),
                                                        categories[slot % 8], slot));
        }

        MainComp& main() const              { return editor->mainComp(); }
        Lib_Manager_Win& window() const     { return *main().getLibrarian(); }
        Lib_Manager_Comp& content() const   { return window().getContent(); }
        Plugin_Bank& page() const           { return *content().getPresetBankPage(); }
    };
}

TEST_F (PresetWindowFixture, DoneOnThePresetBankPageHidesTheWindow)
{
    ASSERT_EQ (content().getPageTitle(), "PRESET BANK");
    EXPECT_EQ (page().getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));
    EXPECT_TRUE (page().getButton (Plugin_Bank::renameButton).isVisible());   // row 0 is selected

    mouse::click (page().getButton (Plugin_Bank::doneButton), { 50, 17 });
    EXPECT_FALSE (window().isVisible());
    EXPECT_EQ (page().getChangeCode(), 1113);

    // A double click on a row too.
    main().openLibrarian();
    // Two clicks on the same spot form a double click, which also closes the window.
    mouse::click (page().getPresetList(), { 100, 50 });
    mouse::click (page().getPresetList(), { 100, 50 });
    EXPECT_FALSE (window().isVisible());
}

TEST_F (PresetWindowFixture, ARowClickReachesTheHostAndTheEditor)
{
    HostView host (*processor);
    auto& list = page().getPresetList();

    list.setScrollPosition (40);
    // Rows are 34 pixels high, so y = 2 * 34 + 17 is the middle of the third shown row; with the
    // list scrolled to 40, that is row 42.
    mouse::click (list, { 100, 2 * 34 + 17 });
    ASSERT_EQ (list.getSelectedRow(), 42);
    EXPECT_EQ (processor->getCurrentProgram(), 42);
    EXPECT_EQ (processor->getHostPresetBank().getCurrentBlock(), processor->getHostPresetBank().getProgramBlock (42));

    // The host learns of the change only through its callbacks, so the test pumps until every
    // program parameter agrees and a program change has been reported.
    EXPECT_TRUE (pumpUntil ([&] { return host.numStale() == 0 && host.programChanges > 0; }, 2000));
    // Slot 42 holds "Glass Keys 6", which the editor shows padded with spaces to 16 characters.
    EXPECT_TRUE (pumpUntil ([&] { return main().getEditorPage()->lcd->name == "Glass Keys 6    "; }, 2000));
}

TEST_F (PresetWindowFixture, TheHostsProgramSelectionShowsInTheListEvenWhenScrolledAway)
{
    auto& list = page().getPresetList();

    processor->setCurrentProgram (77);
    ASSERT_TRUE (pumpUntil ([&] { return list.getSelectedRow() == 77; }, 2000));
    EXPECT_EQ (list.getFirstVisibleRow(), 77);

    // Scrolled away; the host selects the same program again.
    list.setScrollPosition (0);
    // Selecting the same program again must still bring its row back into view.
    processor->setCurrentProgram (77);
    EXPECT_TRUE (pumpUntil ([&] { return list.getFirstVisibleRow() == 77; }, 2000));

    // Shown again after the window was closed with another program chosen meanwhile.
    window().setVisible (false);
    processor->setCurrentProgram (125);
    // The program changes while the window is hidden, and the page must pick it up when it is
    // shown again.
    pumpMessages (50);
    main().openLibrarian();
    mouse::click (content(), { 70, 39 });   // the PRESET BANK tab
    EXPECT_EQ (list.getSelectedRow(), 125);
    // With 15 rows in view, the first shown row cannot pass 128 - 15 = 113, so row 125 appears on
    // the last page.
    EXPECT_EQ (list.getFirstVisibleRow(), 113);
}

TEST_F (PresetWindowFixture, ClosingTheEditorDismissesAnOpenMenuOrDialogFirst)
{

    // Waits until some menu or dialog is shown, destroys the editor, and expects none to remain
    // open once the message loop has run.
    const auto closeAndCheck = [&]
    {
        ASSERT_TRUE (pumpUntil ([&] { return numShownMenusAndDialogs() > 0; }, 3000));
        editor.reset();
        pumpMessages (100);
        EXPECT_EQ (numShownMenusAndDialogs(), 0);
    };

    // JUCE's own menu at LOAD.
    mouse::click (page().getButton (Plugin_Bank::loadButton), { 50, 17 });
    EXPECT_TRUE (page().isMenuOpen());
    closeAndCheck();

    // The file dialogs: the page's and the list's.
    SetUp();
    // closeAndCheck destroyed the editor, so SetUp builds a new one and refills the bank before
    // each further case; TearDown still runs only once, at the end.
    page().loadMenuChosen (PresetBankMenu::loadPresetFile);
    closeAndCheck();

    SetUp();
    page().loadMenuChosen (PresetBankMenu::loadProgramBankFile);
    closeAndCheck();

    // The SET CURRENT panel's slot menu.
    SetUp();
    page().openSetCurrent();
    auto* panel = page().getSetCurrentPanel();
    // A click in the middle of the chooser field opens the slot menu.
    mouse::click (*panel, panel->getChooserField().getCentre());
    EXPECT_TRUE (panel->isSlotMenuOpen());
    closeAndCheck();
}

//==============================================================================
TEST_F (PresetWindowFixture, SnapshotsOfThePresetBankPage)
{
    auto& list = page().getPresetList();
    list.setScrollPosition (8);
    // With the list scrolled to 8, the fourth shown row is row 11.
    mouse::click (list, { 100, 3 * 34 + 17 });
    ASSERT_EQ (list.getSelectedRow(), 11);
    // The pointer is left over SAVE for this snapshot and is moved away before the next one.
    mouse::move (page().getButton (Plugin_Bank::saveButton), { 50, 17 });
    pumpMessages (50);
    saveSnapshot (content(), "preset-bank-selected-row");

    mouse::move (content(), { 600, 300 });
    // The SET CURRENT snapshot is taken while the current program is named "---Init".
    processor->getHostPresetBank().setCurrentName ("---Init");
    page().openSetCurrent();
    ASSERT_TRUE (page().isSetCurrentShown());
    pumpMessages (50);
    saveSnapshot (content(), "preset-bank-set-current");
    // Cancel closes the panel before the rename dialog opens.
    mouse::click (page().getSetCurrentPanel()->getCancelButton(), { 50, 17 });

    page().renamePreset();
    ASSERT_TRUE (page().isDialogShown());
    pumpMessages (50);
    saveSnapshot (content(), "preset-bank-rename-dialog");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
