#include "library/BankTestSupport.h"
#include "support/MenuPicture.h"

using namespace bank_test;
using namespace juce;

// Pictures of the bank work for people to look at: the bank page at both
// opening sizes, with a category filter and with a selected row, the write
// dialog with a renamed program, the progress overlay of a transmission, and
// every menu open over the editor. Each test also checks that what it pictured
// was really drawn.
namespace
{
    struct Pictures : ScriptedEditor
    {
        explicit Pictures (int width = 1148, int height = 700) : ScriptedEditor (width, height)
        {
            main().getAppBar()->getStatusLabel().setText ("DSI:  MOPHO DSK ON-LINE");
        }

        Image editorPicture() { return snapshotOf (editor()); }
        Component& editor() const { return window->editor(); }
        BankComp& page() const { return *main().getBankPage(); }

        // The editor with the last menu shown drawn open: below its target, or at `at` for a menu at the mouse.
        Image withLastMenu (Point<int> at = { 420, 260 })
        {
            auto picture = editorPicture();
            const auto& shown = menus().shown.back();

            if (shown.target != nullptr)
                at = editor().getLocalArea (shown.target, shown.target->getLocalBounds()).getBottomLeft();

            // A menu too long for the space below wraps into columns.
            const auto menu = pictureOfMenu (shown.items, picture.getHeight() - at.y - 4);

            Graphics g (picture);
            g.drawImageAt (menu, at.x, at.y);
            return picture;
        }

        void showBankPage()
        {
            main().qelbutClicked (EditorButtonId::bank);
            pumpMessages (30);
        }
    };
}

TEST (BankSnapshots, BankPageAtBothSizesWithACategoryFilterAndASelectedRow)
{
    struct Case { int width, height; const char* name; };
    const Case cases[] = { { 1148, 700, "bank-page-bank-a" }, { 975, 595, "bank-page-bank-a-975x595" } };

    for (const auto& c : cases)
    {
        Pictures f (c.width, c.height);
        f.showBankPage();

        const auto picture = f.editorPicture();
        EXPECT_TRUE (hasDetail (picture, f.page().grid->getBoundsInParent().translated (0, 23)));
        saveSnapshot (picture, c.name);
    }

    Pictures f;
    f.showBankPage();
    auto& grid = *f.page().grid;

    // The programs of one category over the three banks.
    int category = 1;

    for (int k = 1; k < 26; ++k)
    {
        grid.setContent (1, k);

        if (grid.getRowCount() > grid.getVisibleRows())
        {
            category = k;
            break;
        }
    }

    auto& button = *f.page().getCategoryButton (category);
    mouse::click (button, button.getLocalBounds().getCentre());
    pumpMessages (30);
    EXPECT_EQ (grid.getModeValue(), category);
    saveSnapshot (f.editorPicture(), "bank-page-category-filter");

    // A selected row in bank B, scrolled part way.
    auto& bankB = *f.page().bankBButton;
    mouse::click (bankB, bankB.getLocalBounds().getCentre());
    grid.setFirstVisibleRow (30);
    mouse::click (grid, { 120, 4 * 26 + 13 });
    pumpMessages (30);
    EXPECT_EQ (grid.getSelectedRow(), 34);
    const auto picture = f.editorPicture();
    EXPECT_TRUE (hasDetail (picture, grid.getBoundsInParent().translated (0, 23)));
    saveSnapshot (picture, "bank-page-selected-row");
}

TEST (BankSnapshots, WriteDialogWithARenamedProgram)
{
    Pictures f;
    f.state().currentBank = 1;
    f.state().currentProgram = 37;
    f.main().qelbutClicked (EditorButtonId::write);
    auto& dialog = *f.main().getWriteDialog();
    pumpMessages (30);

    mouse::click (*dialog.display, { 40, 32 });
    pumpMessages (20);
    ASSERT_NE (dialog.getRenameEditor(), nullptr);
    dialog.getRenameEditor()->textEditor.setText ("Glass Organ");
    pumpMessages (30);
    saveSnapshot (f.editorPicture(), "write-dialog-renaming");

    auto& ok = dialog.getRenameEditor()->okButton;
    mouse::click (ok, ok.getLocalBounds().getCentre());
    pumpMessages (30);
    EXPECT_EQ (dialog.display->name, "Glass Organ     ");

    const auto picture = f.editorPicture();
    EXPECT_TRUE (hasDetail (picture, dialog.display->getBoundsInParent().translated (0, 23)));
    saveSnapshot (picture, "write-dialog-renamed");
}

TEST (BankSnapshots, ProgressOverlayDuringATransmission)
{
    Pictures f;
    f.showBankPage();
    f.main().startTransfer (TransferMode::transmitBank, 2);

    for (int i = 0; i < 80; ++i)
        f.main().transmitNextProgram();

    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getText(), "C:81");
    pumpMessages (30);

    const auto picture = f.editorPicture();
    EXPECT_TRUE (hasDetail (picture, overlay->getBox()));
    saveSnapshot (picture, "bank-transmit-progress");
    f.main().endTransfer();
}

TEST (BankSnapshots, EveryMenuOpen)
{
    Pictures f;
    f.processor->getHostPresetBank().setCurrentName ("Warm Pad");
    f.main().refreshEditBuffer();
    pumpMessages (20);

    // Top bar and program display.
    const std::pair<const char*, std::function<void()>> topMenus[] =
    {
        { "menu-channel", [&] { f.main().showChannelMenu(); } },
        { "menu-edit",    [&] { f.main().showEditMenu(); } },
        { "menu-file",    [&] { f.main().showFileMenu(); } },
        { "menu-preset",  [&] { f.main().showPresetMenu(); } },
        { "menu-program", [&] { f.main().showProgramMenu(); } },
    };

    for (const auto& [name, show] : topMenus)
    {
        show();
        pumpMessages (20);
        const auto picture = f.withLastMenu ({ 60, 100 });
        EXPECT_FALSE (f.menus().shown.back().items.empty()) << name;
        saveSnapshot (picture, name);
    }

    // Bank page.
    f.showBankPage();

    const std::pair<const char*, std::function<void()>> bankMenus[] =
    {
        { "menu-bank-midi",    [&] { f.main().showMidiMenu(); } },
        { "menu-bank-presets", [&] { f.main().showBankMenu(); } },
        { "menu-bank-file",    [&] { f.main().showBankFileMenu(); } },
        { "menu-program-cell", [&] { f.main().showProgramCellMenu (0, 5); } },
    };

    for (const auto& [name, show] : bankMenus)
    {
        show();
        pumpMessages (20);
        saveSnapshot (f.withLastMenu(), name);
    }

    EXPECT_EQ (f.menus().shown.size(), 9u);

    // The menu picture itself shows every item.
    const auto midi = pictureOfMenu (f.menus().shown[5].items);
    EXPECT_GT (midi.getWidth(), 100);
    EXPECT_TRUE (hasDetail (midi, midi.getBounds()));
}
