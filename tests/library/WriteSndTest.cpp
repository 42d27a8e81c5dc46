/*
 * Tests the program write dialog opened by the editor's WRITE button. It checks the layout at two
 * window sizes, how grid rows and bank buttons choose the destination shown on the display, the
 * rename editor's lifetime and name padding, and picking a category from a menu. The WriteDialog
 * fixture opens the dialog on program A:004, clears the MIDI log and snapshots the edit buffer, so
 * expectUntouched can check for changes afterwards.
 */
#include "library/BankTestSupport.h"
#include "library/WriteSnd.h"

using namespace bank_test;
using namespace juce;

// The write dialog inside the editor: layout, choosing the destination,
// renaming and the category, none of which touches the edit buffer or the
// synthesizer before "WRITE".
namespace
{
    // The constructor's order matters: the log is cleared after the dialog has opened, so any MIDI
    // sent while opening is not counted by expectUntouched.
    struct WriteDialog : ScriptedEditor
    {
        explicit WriteDialog (int width = 1148, int height = 700) : ScriptedEditor (width, height)
        {
            state().currentBank = 0;
            // Program index 3 is the zero-based fourth program, which the display shows as
            // "A:004".
            state().currentProgram = 3;
            main().qelbutClicked (EditorButtonId::write);
            pumpMessages (20);
            processor.midiLog->clear();
            editBefore = editBytes (*processor);
        }

        WriteSnd& dialog() const     { return *main().getWriteDialog(); }
        LCD_Comp& display() const    { return *dialog().display; }

        void clickButton (QelBut& button)
        {
            mouse::click (button, button.getLocalBounds().getCentre());
            // Clicks take effect through the message loop, so results are checked only after
            // pumping.
            pumpMessages (20);
        }

        void openRename()
        {
            // A click at (40, 32) on the display opens the rename editor.
            mouse::click (display(), { 40, 32 });
            pumpMessages (20);
        }

        // Nothing reached the synthesizer or the edit buffer.
        void expectUntouched()
        {
            EXPECT_TRUE (processor.midiLog->copy().empty());
            EXPECT_EQ (editBytes (*processor), editBefore);
        }

        Bytes editBefore;
    };
}

TEST (WriteSnd, LaysOutItsDesignCoordinatesAtBothOpeningSizes)
{
    // d is the left edge of the display and grid, g the grid's height; every other child is placed
    // from these two, e.g. at 1148 the WRITE button's top is 87 + 546 - 18 = 615.
    struct Case { int width, height, d, g; Rectangle<int> bounds, panel; };
    const Case cases[] =
    {
        { 1148, 700, 399, 546, { 0, 23, 1148, 657 }, { 13, 2, 1122, 649 } },
        {  975, 595, 312, 442, { 0, 23, 975, 556 },  { 11, 2, 953, 548 } },   // drawer at 579
    };

    for (const auto& c : cases)
    {
        WriteDialog f (c.width, c.height);
        auto& dialog = f.dialog();

        EXPECT_EQ (dialog.getBounds(), c.bounds) << c.width;
        EXPECT_EQ (dialog.getPanel(), c.panel) << c.width;
        // Bank buttons sit 100 pixels left of the grid, 36 pixels apart.
        EXPECT_EQ (dialog.bankAButton->getBounds(), Rectangle<int> (c.d - 100, 93, 70, 18));
        EXPECT_EQ (dialog.bankBButton->getBounds(), Rectangle<int> (c.d - 100, 129, 70, 18));
        EXPECT_EQ (dialog.bankCButton->getBounds(), Rectangle<int> (c.d - 100, 165, 70, 18));
        EXPECT_EQ (dialog.display->getBounds(), Rectangle<int> (c.d, 12, 180, 43));
        EXPECT_EQ (dialog.grid->getBounds(), Rectangle<int> (c.d, 87, 350, c.g));
        EXPECT_EQ (dialog.cancelButton->getBounds(), Rectangle<int> (c.d + 380, 87 + c.g - 54, 70, 18));
        EXPECT_EQ (dialog.writeButton->getBounds(), Rectangle<int> (c.d + 380, 87 + c.g - 18, 70, 18));

        for (auto* child : { (Component*) dialog.bankCButton.get(), (Component*) dialog.display.get(),
                             (Component*) dialog.grid.get(), (Component*) dialog.writeButton.get() })
            EXPECT_TRUE (child->isVisible());

        // The current program, index 3, is preselected in the grid.
        EXPECT_EQ (dialog.grid->getSelectedRow(), 3);
        EXPECT_EQ (dialog.display->numberText, "A:004");
    }
}

TEST (WriteSnd, GridRowsAndBankButtonsChooseOnlyTheDestination)
{
    WriteDialog f;

    // BANK B only lists bank B.
    f.clickButton (*f.dialog().bankBButton);
    // Mode 1 lists bank B; the old selection is cleared, and the display stays on A:004 until a
    // row is clicked.
    EXPECT_EQ (f.dialog().grid->getModeValue(), 1);
    EXPECT_EQ (f.dialog().grid->getSelectedRow(), -1);
    EXPECT_EQ (f.display().numberText, "A:004");

    // A row is the destination.
    f.dialog().grid->setFirstVisibleRow (30);
    // Rows are 26 pixels high, so y = 7 * 26 + 13 is the middle of the eighth visible row: 30 + 7
    // gives program index 37 in bank B, shown one-based as "B:038".
    mouse::click (*f.dialog().grid, { 120, 7 * 26 + 13 });
    pumpMessages (20);
    EXPECT_EQ (f.display().bank, 1);
    EXPECT_EQ (f.display().program, 37);
    EXPECT_EQ (f.display().numberText, "B:038");
    f.expectUntouched();
}

// The rename editor used to be deleted inside its own button's click, with the
// button still finishing that click.
TEST (WriteSnd, RenameEditorIsHiddenAtOnceAndDeletedAfterItsClickReturns)
{
    WriteDialog f;
    f.openRename();

    auto* editor = f.dialog().getRenameEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (f.dialog().isRenameOpen());
    // The rename editor opens 10 pixels below the display's top-left corner, holding the name
    // without its trailing padding.
    EXPECT_EQ (editor->getPosition(), f.display().getPosition() + Point<int> (0, 10));
    EXPECT_EQ (editor->textEditor.getText(), f.display().name.trimEnd());

    editor->textEditor.setText ("Lead");
    Component::SafePointer<RenameCnt> watch (editor);
    // OK writes the name to the display padded to 16 characters and detaches the editor before the
    // click returns.
    mouse::click (editor->okButton, editor->okButton.getLocalBounds().getCentre());

    EXPECT_EQ (f.display().name, "Lead            ");
    EXPECT_EQ (f.dialog().getRenameEditor(), nullptr);
    EXPECT_FALSE (f.dialog().isRenameOpen());

    // Gone from the dialog at once, deleted once the click has returned.
    ASSERT_NE (watch, nullptr);
    EXPECT_FALSE (watch->isVisible());
    EXPECT_EQ (watch->getParentComponent(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (f.dialog().getNumRenameEditorsAwaitingDeletion(), 0);

    // Cancel keeps the name; a new editor opens afterwards.
    f.openRename();
    ASSERT_NE (f.dialog().getRenameEditor(), nullptr);
    f.dialog().getRenameEditor()->textEditor.setText ("Other");
    Component::SafePointer<RenameCnt> second (f.dialog().getRenameEditor());
    auto& cancel = f.dialog().getRenameEditor()->cancelButton;
    // Cancel discards "Other" and takes the same hide-then-delete path as OK.
    mouse::click (cancel, cancel.getLocalBounds().getCentre());
    EXPECT_EQ (f.display().name, "Lead            ");
    EXPECT_EQ (f.dialog().getRenameEditor(), nullptr);
    EXPECT_NE (second, nullptr);
    EXPECT_FALSE (second->isVisible());
    EXPECT_EQ (second->getParentComponent(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return second == nullptr; }));

    f.expectUntouched();
}

TEST (WriteSnd, NamesAreCutAndPaddedToSixteenCharacters)
{
    WriteDialog f;

    struct Case { const char* text; const char* shown; };
    const Case cases[] = { { "Lead", "Lead            " },
                           { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
                           { "", "                " } };

    for (const auto& c : cases)
    {
        // Longer names are cut at 16 characters, shorter ones right-padded with spaces, and an
        // empty name becomes 16 spaces.
        f.dialog().setProgramName (c.text);
        EXPECT_EQ (f.display().name, c.shown);
    }
}

TEST (WriteSnd, CategoryComesFromTheCategoryMenu)
{
    WriteDialog f;

    // The scripted menu answers by item text, and "Bells" maps to category 18.
    f.menus().answerNextWithText ("Bells");
    mouse::click (f.display(), { 120, 10 });
    pumpMessages (30);
    ASSERT_EQ (f.menus().shown.size(), 1u);
    EXPECT_EQ (f.display().category, 18);
    EXPECT_EQ (f.display().categoryName, "Bells");

    // Dismissed, and the program number zone: nothing changes.
    mouse::click (f.display(), { 120, 10 });
    pumpMessages (30);
    mouse::click (f.display(), { 20, 10 });
    pumpMessages (30);
    EXPECT_EQ (f.menus().shown.size(), 2u);
    EXPECT_EQ (f.display().category, 18);
    f.expectUntouched();
}
