#include "library/BankTestSupport.h"
#include "library/QelGrid.h"

using namespace bank_test;
using namespace juce;

// The program grid on its own, in a real window: what its rows say, which
// rows a category lists, what a click tells the owner, and how it scrolls.
namespace
{
    struct Event
    {
        int code, bank, program;
        bool operator== (const Event& o) const { return code == o.code && bank == o.bank && program == o.program; }
    };

    std::ostream& operator<< (std::ostream& os, const Event& e)
    {
        return os << "{" << e.code << ", " << e.bank << ", " << e.program << "}";
    }

    struct Recorder : ChangeListener
    {
        void changeListenerCallback (ChangeBroadcaster* source) override
        {
            auto* grid = dynamic_cast<QelGrid*> (source);
            events.push_back ({ grid->getCode(), grid->getSelectedBank(), grid->getSelectedProgram() });
        }

        std::vector<Event> events;
    };

    // A grid of ten visible rows in a window, configured as both owners do.
    struct GridFixture : ::testing::Test
    {
        GridFixture()
        {
            grid.configureForBanks();
            grid.setContent (0, 0);
            grid.setBounds (10, 10, 350, 260);
            grid.addChangeListener (&recorder);
            host.addAndMakeVisible (grid);
            pumpMessages (20);
        }

        ~GridFixture() override
        {
            grid.removeChangeListener (&recorder);
        }

        MidiCntrState& state() { return processor->getState(); }

        // Every bank holds the default program (no category); then the given slots get a category.
        void categorise (std::initializer_list<std::array<int, 3>> bankSlotCategory)
        {
            for (int b = 0; b < 3; ++b)
                state().getSynthBank (b)->initialise();

            for (const auto& e : bankSlotCategory)
                state().getSynthBank (e[0])->setCategory (e[1], e[2]);
        }

        std::vector<std::pair<int, int>> rows() const
        {
            std::vector<std::pair<int, int>> listed;

            for (int r = 0; r < grid.getRowCount(); ++r)
                listed.push_back ({ grid.getBankOfRow (r), grid.getProgramOfRow (r) });

            return listed;
        }

        void wheel (float deltaY, Point<int> at = { 100, 50 })
        {
            auto* peer = grid.getPeer();
            MouseWheelDetails details { 0.0f, deltaY, false, false, false };
            peer->handleMouseWheel (MouseInputSource::InputSourceType::mouse,
                                    peer->getComponent().getLocalPoint (&grid, at.toFloat()),
                                    Time::currentTimeMillis(), details);
        }

        // Row r's vertical middle while the first visible row is 0.
        static int rowY (int r) { return r * 26 + 13; }

        TestProcessor processor;
        DesktopHost host { 400, 300 };
        QelGrid grid { processor->getState() };
        Recorder recorder;
    };
}

//==============================================================================
TEST_F (GridFixture, CellLabelsAreBankLetterAndThreeDigits)
{
    struct Case { int bank, program; const char* label; };
    const Case cases[] = { { 0, 0, "A:001" }, { 0, 9, "A:010" }, { 0, 99, "A:100" }, { 0, 127, "A:128" },
                           { 1, 99, "B:100" }, { 2, 9, "C:010" } };

    for (const auto& c : cases)
    {
        grid.setContent (0, c.bank);
        EXPECT_EQ (grid.cellLabel (c.program), c.label);
    }

    EXPECT_EQ (grid.cellLabel (128), String());
}

TEST_F (GridFixture, CategoryModeListsEveryBankInBankThenProgramOrder)
{
    categorise ({ { 2, 0, 20 }, { 0, 100, 20 }, { 1, 3, 20 }, { 0, 5, 20 }, { 1, 7, 4 } });

    grid.setContent (1, 20);
    EXPECT_EQ (rows(), (std::vector<std::pair<int, int>> { { 0, 5 }, { 0, 100 }, { 1, 3 }, { 2, 0 } }));
    EXPECT_EQ (grid.cellLabel (2), "B:004");

    // No category: everything else of the three banks, bank A's first.
    grid.setContent (1, 0);
    EXPECT_EQ (grid.getRowCount(), 384 - 5);
    EXPECT_EQ (rows().front(), (std::pair<int, int> { 0, 0 }));
    EXPECT_EQ (rows().back(), (std::pair<int, int> { 2, 127 }));

    // The grid reads the banks as they are now.
    state().getSynthBank (1)->setCategory (3, 0);
    grid.setContent (1, 20);
    EXPECT_EQ (grid.getRowCount(), 3);
}

TEST_F (GridFixture, AnEmptyCategoryHasNoRowsNoScrollBarAndIgnoresClicks)
{
    categorise ({});
    grid.setContent (1, 21);
    EXPECT_EQ (grid.getRowCount(), 0);

    mouse::click (grid, { 100, rowY (2) });
    mouse::click (grid, { 100, rowY (2) }, ModifierKeys::rightButtonModifier);
    wheel (-1.0f);
    pumpMessages (20);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (grid.getSelectedRow(), -1);
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);

    // Nothing drawn in the scroll bar's place; a full bank draws its track there.
    EXPECT_EQ (snapshotOf (grid).getPixelAt (350 - 32 + 10, 100).getAlpha(), 0);
    grid.setContent (0, 0);
    EXPECT_GT (snapshotOf (grid).getPixelAt (350 - 32 + 10, 100).getAlpha(), 0);
}

TEST_F (GridFixture, ClicksTakeTheRowAndRightClicksThenAskForTheirMenu)
{
    grid.setContent (0, 1);
    grid.setFirstVisibleRow (20);

    // Left click: the row's program is taken, nothing more.
    mouse::click (grid, { 100, rowY (3) });
    pumpMessages (20);
    EXPECT_EQ (recorder.events, (std::vector<Event> { { 91, 1, 23 } }));
    EXPECT_EQ (grid.getSelectedRow(), 23);
    EXPECT_EQ (grid.getLastClickColumn(), 1);

    // Right click in the name column: 91 at once, then 90; in the category column 91, then 88.
    struct Case { int x, column, second; };
    const Case cases[] = { { 20, 0, 90 }, { 100, 1, 90 }, { 189, 1, 90 }, { 191, -1, 88 }, { 250, -1, 88 } };

    for (const auto& c : cases)
    {
        recorder.events.clear();
        mouse::click (grid, { c.x, rowY (5) }, ModifierKeys::rightButtonModifier);
        ASSERT_EQ (recorder.events.size(), 1u) << c.x;    // the second comes later
        pumpMessages (20);
        EXPECT_EQ (recorder.events, (std::vector<Event> { { 91, 1, 25 }, { c.second, 1, 25 } })) << c.x;
        EXPECT_EQ (grid.getLastClickColumn(), c.column) << c.x;
    }
}

TEST_F (GridFixture, APressOnTheScrollBarSelectsNothing)
{
    mouse::click (grid, { 350 - 32 + 5, rowY (4) });
    mouse::click (grid, { 0, rowY (4) });
    pumpMessages (20);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (grid.getSelectedRow(), -1);
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);
}

TEST_F (GridFixture, AClickBelowTheLastRowOfAShortListTakesTheLastRow)
{
    categorise ({ { 0, 1, 9 }, { 1, 2, 9 }, { 2, 3, 9 } });
    grid.setContent (1, 9);

    mouse::click (grid, { 100, rowY (8) });
    EXPECT_EQ (recorder.events, (std::vector<Event> { { 91, 2, 3 } }));
    EXPECT_EQ (grid.getSelectedRow(), 2);

    // A list shorter than the view does not scroll.
    wheel (-1.0f);
    grid.setScrollPosition (5);
    grid.setFirstVisibleRow (2);
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);
    EXPECT_EQ (grid.getScrollPosition(), 0);
}

TEST_F (GridFixture, WheelStepsOneRowAndStopsAtTheLastFullPage)
{
    wheel (-1.0f);
    wheel (-1.0f);
    EXPECT_EQ (grid.getFirstVisibleRow(), 2);
    wheel (1.0f);
    EXPECT_EQ (grid.getFirstVisibleRow(), 1);
    wheel (0.0f);
    EXPECT_EQ (grid.getFirstVisibleRow(), 1);

    // To the last full page (128 - 10), then further steps change nothing.
    grid.setScrollPosition (500);
    EXPECT_EQ (grid.getFirstVisibleRow(), 118);
    EXPECT_EQ (grid.getScrollPosition(), 118);

    for (int i = 0; i < 3; ++i)
    {
        wheel (-1.0f);
        EXPECT_EQ (grid.getFirstVisibleRow(), 118);
        EXPECT_EQ (grid.getScrollPosition(), 118);
    }

    // The same request twice in a row is ignored.
    grid.setScrollPosition (40);
    grid.setFirstVisibleRow (60);
    EXPECT_EQ (grid.getFirstVisibleRow(), 60);
    grid.setScrollPosition (40);
    EXPECT_EQ (grid.getFirstVisibleRow(), 40);
}

TEST_F (GridFixture, DraggingTheThumbPutsItsLowerEdgeAtThePointer)
{
    const int x = 350 - 32 + 10;

    for (int pointer : { 150, 60, 259 })
    {
        mouse::drag (grid, { x, 20 }, { x, pointer });
        const int expected = (int) ((float) (pointer - 31) * ((128.0f - 10.0f) / (260.0f - 31.0f)));
        EXPECT_EQ (grid.getScrollPosition(), jmin (118, expected)) << pointer;
        EXPECT_EQ (grid.getFirstVisibleRow(), grid.getScrollPosition());
        EXPECT_NEAR (grid.getThumbY() + 31, jmin (pointer, 260), 2) << pointer;
    }

    // Dragged above the track: the top.
    mouse::drag (grid, { x, 100 }, { x, -40 });
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);
    EXPECT_TRUE (recorder.events.empty());
}

TEST_F (GridFixture, RowDragPastAnEdgeScrollsOneRowPerStep)
{
    grid.setContent (0, 2);
    mouse::move (grid, { 100, rowY (1) });
    mouse::press (grid, { 100, rowY (1) });

    for (int i = 0; i < 5; ++i)
        mouse::dragTo (grid, { 100, 300 + i });

    EXPECT_EQ (grid.getFirstVisibleRow(), 5);

    for (int i = 0; i < 2; ++i)
        mouse::dragTo (grid, { 100, -5 - i });

    mouse::release (grid, { 100, -10 });
    EXPECT_EQ (grid.getFirstVisibleRow(), 3);
    EXPECT_EQ (recorder.events.size(), 1u);   // only the press took a row
}

// The first visible row, the scroll position the thumb shows and the last
// request used to part: a row scrolled into view left the thumb at the top,
// and a later request for the top was taken for a repeat and ignored.
TEST_F (GridFixture, ScrollStateFollowsEveryMoveOfTheFirstVisibleRow)
{
    // Scrolled into view by the owner.
    grid.showSelectedRow (100);
    EXPECT_EQ (grid.getSelectedRow(), 100);
    EXPECT_EQ (grid.getFirstVisibleRow(), 100);
    EXPECT_EQ (grid.getScrollPosition(), 100);
    EXPECT_EQ (grid.getLastRequestedPosition(), 100);
    EXPECT_GT (grid.getThumbY(), 150);

    // Back to the top: not mistaken for a repeated request.
    grid.setScrollPosition (0);
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);
    EXPECT_EQ (grid.getThumbY(), 0);

    // A wheel step goes on from where the rows are, not from where the thumb was.
    grid.setFirstVisibleRow (50);
    EXPECT_EQ (grid.getScrollPosition(), 50);
    wheel (-1.0f);
    EXPECT_EQ (grid.getFirstVisibleRow(), 51);

    // A row drag moves the thumb along.
    mouse::move (grid, { 100, rowY (1) });
    mouse::press (grid, { 100, rowY (1) });
    mouse::dragTo (grid, { 100, 300 });
    mouse::release (grid, { 100, 300 });
    EXPECT_EQ (grid.getFirstVisibleRow(), 52);
    EXPECT_EQ (grid.getScrollPosition(), 52);
    wheel (1.0f);
    EXPECT_EQ (grid.getFirstVisibleRow(), 51);

    // A stored position is always within the rows: steps above the top keep 0.
    grid.setScrollPosition (0);

    for (int i = 0; i < 3; ++i)
    {
        wheel (1.0f);
        EXPECT_EQ (grid.getScrollPosition(), 0);
        EXPECT_EQ (grid.getThumbY(), 0);
    }

    // A new content starts at the top with a clean state.
    grid.showSelectedRow (127);
    grid.setContent (0, 1);
    EXPECT_EQ (grid.getFirstVisibleRow(), 0);
    EXPECT_EQ (grid.getScrollPosition(), 0);
    EXPECT_EQ (grid.getLastRequestedPosition(), 0);
    EXPECT_EQ (grid.getSelectedRow(), -1);
}

TEST_F (GridFixture, SelectBankSwitchesTheSynthesizerAtTheCurrentProgram)
{
    state().selectOutputPort (1);
    state().currentProgram = 37;
    processor.midiLog->clear();
    grid.showSelectedRow (37);

    grid.selectBank (1);

    const auto sent = processor.midiLog->copy();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (bytesOfMessage (sent[0]), (Bytes { 0xb0, 0x20, 0x01 }));
    EXPECT_EQ (bytesOfMessage (sent[1]), (Bytes { 0xc0, 37 }));
    EXPECT_EQ (grid.getMode(), 0);
    EXPECT_EQ (grid.getModeValue(), 1);
    EXPECT_EQ (grid.getSelectedRow(), -1);
    EXPECT_EQ (state().currentBank.load(), 1);
    EXPECT_EQ (editBytes (*processor), slotBytes (state(), 1, 37));
}

TEST_F (GridFixture, SelectRowTellsTheOwnerAtOnce)
{
    grid.setContent (0, 2);
    grid.selectRow (12);
    EXPECT_EQ (recorder.events, (std::vector<Event> { { 91, 2, 12 } }));

    grid.selectRow (128);
    grid.selectRow (-1);
    EXPECT_EQ (recorder.events.size(), 1u);
}
