/*
 * Tests the preset list on its own in a desktop window, set up with the column widths, column
 * count, list width and bounds that the PRESET BANK page uses. Rows are 34 pixels and the list is
 * 510 pixels high, so 15 of the host's 128 programs are in view and the first shown row ranges
 * from 0 to 113. Notices records each selection notice as a pair of code and row, and counts
 * double clicks. The tests drive the list with simulated presses, drags and wheel events, then
 * check the scroll state, the selection and the notices that follow.
 */
#include <gtest/gtest.h>
#include "library/Plugin_File.h"
#include "library/PresetBankCodes.h"
#include "library/PresetBankTestSupport.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"

using namespace testing_support;
using namespace preset_test;

namespace
{
    struct Notices : PlugFileListener
    {
        // Each selection notice is kept in order, so a test can check both the sequence of codes
        // and the row of the last one.
        void presetRowSelected (int code, int row) override  { seen.push_back ({ code, row }); }
        void presetRowDoubleClicked (int, int) override      { ++doubleClicks; }

        std::vector<std::pair<int, int>> seen;
        int doubleClicks = 0;
    };

    void wheel (juce::Component& target, juce::Point<int> position, float deltaY)
    {
        // The wheel event enters through the window's peer, so the point is converted from target
        // coordinates to the peer's component.
        auto* peer = target.getPeer();
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());
        // Only the vertical delta is set. As the tests below show, a negative value scrolls down
        // one row and a positive value scrolls up one.
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        // The timestamp is static and rises on every call, so two wheel events never share a time,
        // even within one millisecond.
        static juce::int64 time = 0;
        time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, time, details);
    }

    // The list as the PRESET BANK page configures and places it, alone in a window.
    struct PresetListFixture : ::testing::Test
    {
        TestProcessor processor;
        DesktopHost host { 400, 560, juce::Colour (0xff373535) };
        std::unique_ptr<Plugin_File> list;
        Notices notices;

        void SetUp() override
        {
            // The host bank is filled before the list is built, so the list starts with all 128
            // programs.
            fillHostBank (*processor, "Preset", 0);
            list = std::make_unique<Plugin_File> (*processor);

            juce::Array<int> widths { 50, 180, 0, 0 };
            list->setColumnWidths (widths);
            // The call takes the widths out of the array it is given and leaves it empty.
            EXPECT_TRUE (widths.isEmpty());
            list->setColumnCount (2);
            list->setListWidth (302);
            // 510 pixels of 34-pixel rows give the 15 visible rows the tests rely on; the clicks
            // at x = 316 to 320 below land on the scroll bar.
            list->setBounds (20, 10, 334, 510);
            host.addAndMakeVisible (*list);
            list->addListener (&notices);
            pumpMessages (20);
        }

        void TearDown() override
        {
            list.reset();
            pumpMessages (10);
        }

        // The centre of a row on screen, in the list's coordinates.
        static juce::Point<int> rowPoint (int shownRow, int x = 100)   { return { x, shownRow * 34 + 17 }; }

        // Returns just the notice codes seen, in order, for comparison with an expected list.
        std::vector<int> codes() const
        {
            std::vector<int> result;

            for (const auto& notice : notices.seen)
                result.push_back (notice.first);

            return result;
        }
    };
}

TEST_F (PresetListFixture, AllTheHostsProgramsAreRowsAndTheScrollBarAlwaysShows)
{
    // 510 / 34 = 15 rows fit, fewer than 128, so a scroll bar is needed; no row is selected at the
    // start.
    EXPECT_EQ (list->getNumRows(), 128);
    EXPECT_EQ (list->getVisibleRows(), 15);
    EXPECT_TRUE (list->needsScrollBar());
    EXPECT_EQ (list->getSelectedRow(), -1);

    for (int row : { 0, 64, 127 })
        EXPECT_EQ (list->getSlotOfRow (row), row);

    // The rows show the slots 1 to 15, the thumb stands at the top of its track.
    const auto image = snapshotOf (*list);
    EXPECT_EQ (list->getThumbY(), 0);
    // These pixels are compared with the window's background colour: the thumb and the track
    // differ from it, and the point at (150, 2) matches it.
    EXPECT_NE (image.getPixelAt (316, 20), juce::Colour (0xff373535));   // thumb
    EXPECT_NE (image.getPixelAt (316, 300), juce::Colour (0xff373535));  // track
    EXPECT_EQ (image.getPixelAt (150, 2), juce::Colour (0xff373535));    // between the bars

    // Reconfiguring keeps 128 rows and starts again from the top.
    list->showRow (90);
    // Setting the columns again after a row was shown clears the selection and scrolls back to the
    // top.
    juce::Array<int> widths { 50, 180, 0, 0 };
    list->setColumnWidths (widths);
    EXPECT_EQ (list->getNumRows(), 128);
    EXPECT_EQ (list->getSelectedRow(), -1);
    EXPECT_EQ (list->getFirstVisibleRow(), 0);
}

TEST_F (PresetListFixture, HoldingBelowTheThumbRepeatsEvery200msUntilFirstRow113)
{
    list->setScrollPosition (108);
    ASSERT_EQ (list->getFirstVisibleRow(), 108);
    // The thumb is 43 pixels high; its bottom must lie above y = 505 so that the press hits the
    // track below it.
    const int thumbBottom = list->getThumbY() + 43;
    // The press at x = 285 lies in the band 302 - 30 = 272 to 302, where a press scrolls instead
    // of selecting a row.
    ASSERT_LT (thumbBottom, 505);

    // A press in the scroll band left of the bar (list width - 30 .. list width) scrolls, selects nothing.
    mouse::press (*list, { 285, 505 });
    EXPECT_EQ (list->getFirstVisibleRow(), 109);
    EXPECT_TRUE (list->isScrollRepeating());
    EXPECT_TRUE (notices.seen.empty());
    EXPECT_EQ (list->getSelectedRow(), -1);

    // Repeats come from a timer, so the test pumps messages. Once the first row reaches 113 = 128
    // - 15, further repeats change nothing, yet repeating stays on until release.
    EXPECT_TRUE (pumpUntil ([&] { return list->getFirstVisibleRow() == 110; }, 2000));
    EXPECT_TRUE (pumpUntil ([&] { return list->getFirstVisibleRow() == 113; }, 3000));
    pumpMessages (500);
    EXPECT_EQ (list->getFirstVisibleRow(), 113);
    EXPECT_EQ (list->getScrollPosition(), 113);
    EXPECT_TRUE (list->isScrollRepeating());

    mouse::release (*list, { 285, 505 });
    EXPECT_FALSE (list->isScrollRepeating());

    // Above the thumb: up one row at once.
    mouse::click (*list, { 320, 5 });
    // A click above the thumb moved the list up one row, from 113 to 112, without starting a
    // repeat.
    EXPECT_EQ (list->getFirstVisibleRow(), 112);
    EXPECT_FALSE (list->isScrollRepeating());
}

TEST_F (PresetListFixture, ThumbDragAndWheelMoveWholeRowsWithinTheLastPage)
{
    // A drag far below the window clamps to the last page: first row 113, thumb at 510 - 43 = 467.
    mouse::drag (*list, { 320, 20 }, { 320, 700 });
    EXPECT_EQ (list->getFirstVisibleRow(), 113);
    EXPECT_EQ (list->getThumbY(), 467);

    // A downward wheel step on the last page, and later an upward one at the top, leave the list
    // where it is; no scroll selects a row.
    wheel (*list, { 100, 100 }, -1.0f);
    EXPECT_EQ (list->getFirstVisibleRow(), 113);
    wheel (*list, { 100, 100 }, 1.0f);
    EXPECT_EQ (list->getFirstVisibleRow(), 112);

    mouse::drag (*list, { 320, list->getThumbY() + 20 }, { 320, -50 });
    EXPECT_EQ (list->getFirstVisibleRow(), 0);
    wheel (*list, { 100, 100 }, 1.0f);
    EXPECT_EQ (list->getFirstVisibleRow(), 0);
    EXPECT_TRUE (notices.seen.empty());
}

TEST_F (PresetListFixture, ShowRowSelectsWithoutANoticeAndScrollsTheRowIntoView)
{
    // Showing a row selects it and makes it the first shown row without notifying listeners, and
    // the scroll position follows it.
    list->showRow (40);
    EXPECT_EQ (list->getSelectedRow(), 40);
    EXPECT_EQ (list->getSelectedSlot(), 40);
    EXPECT_EQ (list->getFirstVisibleRow(), 40);
    EXPECT_EQ (list->getScrollPosition(), 40);   // the thumb stands for the rows shown

    list->showRow (120);
    EXPECT_EQ (list->getSelectedRow(), 120);
    // Row 120 cannot be the first shown row, so the view clamps to 113 and row 120 becomes its
    // eighth row.
    EXPECT_EQ (list->getFirstVisibleRow(), 113);

    for (int outside : { -1, 128 })
    {
        // Rows outside 0 to 127 are ignored, and the selection stays at 120.
        list->showRow (outside);
        EXPECT_EQ (list->getSelectedRow(), 120);
    }

    // The next scroll step goes on from the rows shown.
    wheel (*list, { 100, 100 }, 1.0f);
    // The upward wheel step moved from 113 to 112, so the step starts from the rows shown.
    EXPECT_EQ (list->getFirstVisibleRow(), 112);
    EXPECT_TRUE (notices.seen.empty());
}

// Fault: showRow did nothing for the row already selected, so the host's
// current program stayed out of view after the list had been scrolled away.
TEST_F (PresetListFixture, ShowRowScrollsToTheSelectedRowWhenItIsOutOfView)
{
    list->showRow (40);
    list->setScrollPosition (90);
    ASSERT_EQ (list->getFirstVisibleRow(), 90);

    // Showing the row that is already selected still scrolls it back into view.
    list->showRow (40);
    EXPECT_EQ (list->getFirstVisibleRow(), 40);

    // In view: nothing moves.
    list->setScrollPosition (35);
    // Row 40 lies within the shown rows 35 to 49, so the view stays put.
    list->showRow (40);
    EXPECT_EQ (list->getFirstVisibleRow(), 35);
}

TEST_F (PresetListFixture, APressSelectsTheRowAndARightClickAsksAgainWithItsColumn)
{
    list->setScrollPosition (10);

    // Scrolled to 10, the fourth shown row is row 13; a left press sends one rowSelected notice
    // carrying that row.
    mouse::click (*list, rowPoint (3));
    EXPECT_EQ (list->getSelectedRow(), 13);
    EXPECT_EQ (codes(), std::vector<int> ({ PresetListNotice::rowSelected }));
    EXPECT_EQ (notices.seen.back().second, 13);

    struct Case { int x; int second; };
    for (const auto& c : { Case { 250, 88 }, Case { 100, 90 }, Case { 20, 90 } })
    {
        SCOPED_TRACE (c.x);
        notices.seen.clear();
        // A right click also selects the row under it, so shown row 5 becomes row 15. It sends two
        // notices: 65 first, then a code that depends on x, 88 at x = 250 and 90 at x = 100 and x
        // = 20.
        mouse::click (*list, rowPoint (5, c.x), juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (codes(), std::vector<int> ({ 65, c.second }));
        EXPECT_EQ (list->getSelectedRow(), 15);
    }

    // Below the last row of a short list, and on the list's last row.
    notices.seen.clear();
    list->setScrollPosition (113);
    // y = 509 falls in shown row 509 / 34 = 14, so row 113 + 14 = 127, the last row, is selected.
    mouse::click (*list, { 100, 509 });
    EXPECT_EQ (list->getSelectedRow(), 127);
    EXPECT_EQ (list->getSelectedSlot(), 127);
}

TEST_F (PresetListFixture, DoubleClickingARowTellsTheListenersButNotOnTheScrollBar)
{
    mouse::click (*list, rowPoint (2));
    // A second click at the same point within the double-click time counts as one double click.
    mouse::click (*list, rowPoint (2));
    EXPECT_EQ (notices.doubleClicks, 1);

    // Waiting 600 ms keeps the next clicks from joining the earlier ones.
    pumpMessages (600);
    // Below the thumb, each click on the scroll bar scrolls one row, two rows in all, and no
    // double click is reported.
    mouse::click (*list, { 320, 400 });
    mouse::click (*list, { 320, 400 });
    EXPECT_EQ (notices.doubleClicks, 1);
    EXPECT_EQ (list->getFirstVisibleRow(), 2);
}

TEST_F (PresetListFixture, DraggingARowPastTheEdgesScrollsOneRowAtATime)
{
    // Each drag event past an edge scrolls one row: two events below give 2, and one event above
    // brings the list back to 1.
    mouse::press (*list, rowPoint (4));
    mouse::dragTo (*list, { 100, 600 });
    mouse::dragTo (*list, { 100, 610 });
    EXPECT_EQ (list->getFirstVisibleRow(), 2);
    mouse::dragTo (*list, { 100, -10 });
    EXPECT_EQ (list->getFirstVisibleRow(), 1);
    mouse::release (*list, { 100, -10 });
    // The pressed row stays selected, and the scroll position matches the rows shown.
    EXPECT_EQ (list->getSelectedRow(), 4);
    EXPECT_EQ (list->getScrollPosition(), 1);
}

TEST_F (PresetListFixture, ListenersHearTheNoticesLastAddedFirstAndOnlyOnce)
{
    struct Recorder : PlugFileListener
    {
        Recorder (std::vector<int>& o, int i) : order (o), id (i) {}
        void presetRowSelected (int, int) override     { order.push_back (id); }
        void presetRowDoubleClicked (int, int) override {}
        std::vector<int>& order;
        int id;
    };

    std::vector<int> order;
    Recorder first (order, 1), second (order, 2);
    // The fixture's listener is removed so that only the recorders answer.
    list->removeListener (&notices);
    list->addListener (&first);
    list->addListener (&second);
    // Adding first again neither duplicates it nor moves it, so one click gives 2, then 1.
    list->addListener (&first);

    mouse::click (*list, rowPoint (0));
    EXPECT_EQ (order, std::vector<int> ({ 2, 1 }));
}
