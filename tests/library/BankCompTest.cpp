#include "library/BankTestSupport.h"
#include "library/BankComp.h"

using namespace bank_test;
using namespace juce;

// The bank page inside the editor: its layout at both opening sizes, the bank
// and category buttons, what a click on a row does with and without the
// loaded data, and the right click's category chooser and cell menu.
namespace
{
    struct BankPage : ScriptedEditor
    {
        explicit BankPage (int width = 1148, int height = 700) : ScriptedEditor (width, height)
        {
            main().qelbutClicked (EditorButtonId::bank);
            pumpMessages (20);
            processor.midiLog->clear();
        }

        BankComp& page() const  { return *main().getBankPage(); }
        QelGrid& grid() const   { return *page().grid; }

        void clickButton (QelBut& button)
        {
            mouse::click (button, button.getLocalBounds().getCentre());
            pumpMessages (20);
        }

        // The middle of grid row r counted from the first visible one.
        Point<int> row (int r) const { return { 120, r * 26 + 13 }; }
    };

    Rectangle<int> boundsOf (Component& c) { return c.getBounds(); }
}

TEST (BankComp, LaysOutItsDesignCoordinatesAtBothOpeningSizes)
{
    struct Case
    {
        int width, height;
        Rectangle<int> page, panel, grid;
        int bankX, f, e, okY;
    };

    // 1148 x 700: scale 1, drawer at 680. 975 x 595: scale 975 / 1148, the
    // drawer's 16-pixel handle ending at the page's bottom: drawer at 579.
    const Case cases[] =
    {
        { 1148, 700, { 0, 23, 1148, 656 }, { 13, 165, 1122, 485 }, { 299, 205, 350, 416 }, 199, 205, 299, 603 },
        {  975, 595, { 0, 23, 975, 555 },  { 11, 140, 953, 409 },  { 212, 180, 350, 338 }, 112, 180, 212, 500 },
    };

    for (const auto& c : cases)
    {
        BankPage fixture (c.width, c.height);
        auto& page = fixture.page();

        EXPECT_EQ (page.getBounds(), c.page) << c.width;
        EXPECT_EQ (page.getPanel(), c.panel) << c.width;
        EXPECT_EQ (boundsOf (*page.grid), c.grid) << c.width;

        EXPECT_EQ (boundsOf (*page.bankAButton), Rectangle<int> (c.bankX, c.f, 70, 18));
        EXPECT_EQ (boundsOf (*page.bankBButton), Rectangle<int> (c.bankX, c.f + 36, 70, 18));
        EXPECT_EQ (boundsOf (*page.bankCButton), Rectangle<int> (c.bankX, c.f + 72, 70, 18));
        EXPECT_EQ (boundsOf (*page.fileButton), Rectangle<int> (c.e, c.f - 36, 70, 18));
        EXPECT_EQ (boundsOf (*page.midiButton), Rectangle<int> (c.e + 78, c.f - 36, 70, 18));
        EXPECT_EQ (boundsOf (*page.presetsButton), Rectangle<int> (c.e + 156, c.f - 36, 70, 18));
        EXPECT_EQ (boundsOf (*page.useLoadedDataSwitch), Rectangle<int> (c.e + 244, c.f - 30, 100, 30));
        EXPECT_EQ (boundsOf (*page.okButton), Rectangle<int> (c.e + 380 + 3 * 78, c.okY, 70, 18));

        for (int i = 0; i < BankComp::numCategoryButtons; ++i)
        {
            auto& button = *page.getCategoryButton (i);
            EXPECT_EQ (button.getBounds(), Rectangle<int> (c.e + 380 + 78 * (i % 4), c.f + 36 * (i / 4), 70, 18)) << i;
            EXPECT_EQ (button.isVisible(), i < 26) << i;
        }

        EXPECT_EQ (page.getCategoryButton (0)->getText(), "-----");
        EXPECT_EQ (page.getCategoryButton (24)->getText(), "Pads");

        for (auto* button : { page.bankAButton.get(), page.fileButton.get(), page.okButton.get() })
            EXPECT_TRUE (button->isVisible());
    }
}

TEST (BankComp, BankButtonSelectsThatBankAtTheCurrentProgramOnTheSynthesizer)
{
    BankPage f;
    f.state().currentProgram = 37;

    f.clickButton (*f.page().bankBButton);

    const auto sent = f.sent();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (bytesOfMessage (sent[0]), (Bytes { 0xb0, 0x20, 0x01 }));
    EXPECT_EQ (bytesOfMessage (sent[1]), (Bytes { 0xc0, 0x25 }));
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 1, 37));
    EXPECT_EQ (f.grid().getModeValue(), 1);
    EXPECT_EQ (f.main().getEditorPage()->lcd->numberText, "B:038");
}

TEST (BankComp, RowClickTakesTheProgramFromTheSynthesizerOrFromTheLoadedData)
{
    BankPage f;
    f.clickButton (*f.page().bankCButton);
    f.processor.midiLog->clear();

    // From the synthesizer: bank select and program change, the edit buffer from the local copy.
    mouse::click (f.grid(), f.row (4));
    pumpMessages (20);
    auto sent = f.sent();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (bytesOfMessage (sent[0]), (Bytes { 0xb0, 0x20, 0x02 }));
    EXPECT_EQ (bytesOfMessage (sent[1]), (Bytes { 0xc0, 0x04 }));
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 2, 4));

    // "Use Loaded Data": the edit buffer changes, nothing is sent.
    mouse::click (*f.page().useLoadedDataSwitch, { 5, 10 });
    pumpMessages (20);
    ASSERT_TRUE (f.processor->useLoadedData.load());
    f.processor.midiLog->clear();

    mouse::click (f.grid(), f.row (9));
    pumpMessages (20);
    EXPECT_TRUE (f.sent().empty());
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 2, 9));
    EXPECT_EQ (f.main().getEditorPage()->lcd->name, f.state().getSynthBank (2)->getProgramName (9));
    EXPECT_EQ (f.state().currentProgram.load(), 4);
}

TEST (BankComp, RightClickTakesTheProgramThenSetsItsCategoryOrOpensTheCellMenu)
{
    BankPage f;
    f.processor->useLoadedData = true;
    auto& bankA = *f.state().getSynthBank (0);
    const auto before = bankA.getCategory (6);

    // In the category column: the category pop-up at the mouse; "Pads" is stored in the local bank only.
    f.menus().answerNextWithText ("Pads");
    mouse::click (f.grid(), { 250, 6 * 26 + 13 }, ModifierKeys::rightButtonModifier);
    pumpMessages (50);

    ASSERT_EQ (f.menus().shown.size(), 1u);
    EXPECT_EQ (f.menus().shown[0].items.size(), 26u);
    EXPECT_EQ (f.menus().shown[0].target, nullptr);
    EXPECT_EQ (bankA.getCategory (6), 24);
    EXPECT_EQ (editBytes (*f.processor)[117], before);   // taken before the change
    EXPECT_TRUE (f.sent().empty());

    // Dismissed: nothing changes.
    mouse::click (f.grid(), { 250, 6 * 26 + 13 }, ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    EXPECT_EQ (bankA.getCategory (6), 24);

    // In the name column: the main component's program cell menu for that slot.
    mouse::click (f.grid(), { 120, 2 * 26 + 13 }, ModifierKeys::rightButtonModifier);
    pumpMessages (50);
    ASSERT_EQ (f.menus().shown.size(), 3u);
    EXPECT_EQ (f.lastMenu()[0].text, "Copy Program: " + bankA.getProgramName (2));
    EXPECT_EQ (editBytes (*f.processor), slotBytes (f.state(), 0, 2));
}

TEST (BankComp, CategoryButtonsListTheirCategoryOverAllThreeBanks)
{
    BankPage f;

    for (int b = 0; b < 3; ++b)
        f.state().getSynthBank (b)->initialise();

    f.state().getSynthBank (1)->setCategory (10, 3);
    f.state().getSynthBank (2)->setCategory (0, 3);

    f.clickButton (*f.page().getCategoryButton (3));
    EXPECT_EQ (f.grid().getMode(), 1);
    EXPECT_EQ (f.grid().getModeValue(), 3);
    ASSERT_EQ (f.grid().getRowCount(), 2);
    EXPECT_EQ (f.grid().cellLabel (0), "B:011");
    EXPECT_EQ (f.grid().cellLabel (1), "C:001");

    // "-----": every program without a category.
    f.clickButton (*f.page().getCategoryButton (0));
    EXPECT_EQ (f.grid().getModeValue(), 0);
    EXPECT_EQ (f.grid().getRowCount(), 382);
    EXPECT_TRUE (f.sent().empty());
}

TEST (BankComp, MenuButtonsOpenTheMainComponentsMenusAtThemselves)
{
    BankPage f;
    auto& page = f.page();

    struct Case { QelBut* button; const char* firstText; };
    const Case cases[] = { { page.fileButton.get(), "Load Program Bank To Bank A" },
                           { page.midiButton.get(), "Receive Program Bank " },
                           { page.presetsButton.get(), "Factory Presets " } };

    for (const auto& c : cases)
    {
        f.clickButton (*c.button);
        pumpMessages (30);
        ASSERT_FALSE (f.menus().shown.empty());
        EXPECT_EQ (f.menus().shown.back().target, c.button);
        EXPECT_EQ (f.lastMenu()[0].text, c.firstText);
    }

    EXPECT_EQ (f.menus().shown.size(), 3u);

    // "OK" closes the page.
    f.clickButton (*page.okButton);
    EXPECT_FALSE (f.main().bankPageShown);
}

namespace
{
    // Counts its paints; it lets every click through to what lies below.
    struct PaintProbe : Component
    {
        PaintProbe() { setInterceptsMouseClicks (false, false); }
        void paint (Graphics&) override { ++paints; }
        int paints = 0;
    };
}

TEST (BankComp, ScrollingTheGridRepaintsOnlyTheGrid)
{
    BankPage f;
    auto& grid = f.grid();
    PaintProbe overGrid, besideGrid;
    f.page().addAndMakeVisible (overGrid);
    f.page().addAndMakeVisible (besideGrid);
    overGrid.setBounds (grid.getBounds().reduced (40));
    besideGrid.setBounds (f.page().getCategoryButton (5)->getBounds());
    auto* peer = grid.getPeer();
    ASSERT_NE (peer, nullptr);

    // The pointer rests on the grid, and everything pending is painted first
    // (the window's exposure may come late on a slow machine): until nothing
    // has been painted beside the grid for 300 ms.
    Desktop::setMousePosition (grid.localPointToGlobal (Point<int> (100, 50)));
    mouse::move (grid, { 100, 50 });
    ASSERT_TRUE (pumpUntil ([&] { return besideGrid.paints > 0 && overGrid.paints > 0; }, 5000));

    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 50; ++rounds)
    {
        const int before = besideGrid.paints;
        pumpMessages (100);
        quiet = besideGrid.paints == before ? quiet + 1 : 0;
    }

    // Then the window paints what the wheel step leaves to repaint, in one pass.
    overGrid.paints = besideGrid.paints = 0;
    peer->handleMouseWheel (MouseInputSource::InputSourceType::mouse,
                            peer->getComponent().getLocalPoint (&grid, Point<float> (100.0f, 50.0f)),
                            Time::currentTimeMillis(), MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    ASSERT_TRUE (pumpUntil ([&] { return overGrid.paints > 0; }, 5000));

    EXPECT_EQ (grid.getFirstVisibleRow(), 1);
    EXPECT_GT (overGrid.paints, 0);
    EXPECT_EQ (besideGrid.paints, 0);

    f.page().removeChildComponent (&overGrid);
    f.page().removeChildComponent (&besideGrid);
}
