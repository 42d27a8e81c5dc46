/*
 * Tests the library list (QelFile), the category filter (CatContainer) and SimpleLabel on their
 * own. ListFixture puts the list, at the size the library page uses, into its own desktop window,
 * and records every notice through Notices. fill replaces the contents through staging and a
 * commit, then forgets the recorded notices, so each test sees only the notices it causes. Rows
 * are 34 pixels high, so the list's 510 pixels show 15 rows. Clicks at x = 315 hit the scroll bar,
 * and clicks at x = 100 hit rows. The wheel helper delivers events through the window's peer, as a
 * real device would.
 */
#include <gtest/gtest.h>
#include "library/CatContainer.h"
#include "library/LibraryCodes.h"
#include "library/LibraryTestSupport.h"
#include "library/QelFile.h"
#include "library/SimpleLabel.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/PaintedText.h"
#include <cmath>

using namespace testing_support;
using namespace library_test;

namespace
{
    // Records each list notice as a (notice, value) pair, and counts double clicks separately.
    struct Notices : QelFileListener
    {
        void libraryListChanged (int notice, int value) override  { seen.push_back ({ notice, value }); }
        void libraryRowDoubleClicked (int, int) override          { ++doubleClicks; }

        std::vector<std::pair<int, int>> seen;
        int doubleClicks = 0;
    };

    // One wheel event over the component at position, through its window.
    void wheel (juce::Component& target, juce::Point<int> position, float deltaY)
    {
        auto* peer = target.getPeer();
        // The position is converted from the target's coordinates to those of the peer's top-level
        // component, which is what handleMouseWheel expects.
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        // A strictly increasing timestamp, shared across calls, so no two wheel events carry the
        // same time.
        static juce::int64 time = 0;
        time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, time, details);
    }

    // The list as the library page places it, alone in a window.
    struct ListFixture : ::testing::Test
    {
        // Replaces the whole list with n numbered records, then clears the recorded notices, so
        // the fill's own notices never reach a test's checks.
        void fill (int n)
        {
            list.fillStagingFromBlock (numberedRecords (n), 0);
            list.commitStaging (false);
            notices.seen.clear();
        }

        // Declared before the list, so the window outlives the list, which is destroyed first.
        DesktopHost host { 400, 560, juce::Colour (0xff373535) };
        QelFile list;
        Notices notices;

        void SetUp() override
        {
            list.setBounds (20, 10, 334, 510);
            host.addAndMakeVisible (list);
            list.addListener (&notices);
            pumpMessages (20);
        }
    };
}

TEST_F (ListFixture, FifteenRowsFitAndTheSixteenthNeedsTheScrollBar)
{
    fill (15);
    // 510 / 34 = 15, so exactly fifteen rows fit and the sixteenth needs the scroll bar.
    EXPECT_EQ (list.getRowsThatFit(), 15);
    EXPECT_FALSE (list.needsScrollBar());

    // No scroll bar: the wheel and the scroll-bar zone do nothing.
    wheel (list, { 100, 100 }, -1.0f);
    mouse::click (list, { 300, 300 });
    EXPECT_EQ (list.getTopRow(), 0);
    EXPECT_FALSE (list.isScrollRepeating());

    fill (16);
    EXPECT_TRUE (list.needsScrollBar());

    // One step down (below the thumb) brings the 16th row into the last place.
    mouse::click (list, { 315, 400 });
    EXPECT_EQ (list.getTopRow(), 1);
    EXPECT_EQ (list.getThumbY(), 467);   // the thumb now sits at the bottom
    wheel (list, { 100, 100 }, -1.0f);
    EXPECT_EQ (list.getTopRow(), 1);   // no further than the last full page
}

TEST_F (ListFixture, HoldingTheLowerArrowAreaRepeatsOnTheTimerUntilTheLastPage)
{
    fill (40);

    // The press scrolls one row at once and then repeats every 200 ms while held.
    mouse::press (list, { 315, 500 });
    EXPECT_EQ (list.getTopRow(), 1);   // one row at once
    EXPECT_TRUE (list.isScrollRepeating());
    EXPECT_EQ (list.getTimerInterval(), 200);

    pumpMessages (450);
    // After about 450 ms, one or two timer ticks have fired; the range allows for timing jitter.
    EXPECT_GE (list.getTopRow(), 2);
    EXPECT_LE (list.getTopRow(), 4);

    // Forty more ticks run past the end, and the top row stops at 40 - 15 = 25, the last full
    // page.
    for (int i = 0; i < 40; ++i)
        list.timerCallback();

    EXPECT_EQ (list.getTopRow(), 25);
    EXPECT_EQ (list.getTopRequest(), 25);

    mouse::release (list, { 315, 500 });
    EXPECT_FALSE (list.isScrollRepeating());

    // Above the thumb: up again.
    list.repaint();
    pumpMessages (20);
    // y = 5 lies above the thumb, which now sits at the bottom, so the press scrolls up one row.
    mouse::press (list, { 315, 5 });
    EXPECT_EQ (list.getTopRow(), 24);
    mouse::release (list, { 315, 5 });
}

TEST_F (ListFixture, ThumbDragAndWheelMoveWholeRowsWithinTheLastPage)
{
    fill (40);

    // The thumb sits at the top: drag it by its lower edge to the bottom.
    mouse::drag (list, { 315, 20 }, { 315, 540 });
    EXPECT_EQ (list.getTopRow(), 25);
    EXPECT_EQ (list.getThumbY(), 467);   // (510 - 43) at the last page

    mouse::drag (list, { 315, list.getThumbY() + 20 }, { 315, 23 + 233 });
    // The top row follows the thumb's share of its 467-pixel travel, scaled to the last top row of
    // 25 and truncated: 233 * 25 / 467 is about 12.47, which gives 12.
    EXPECT_EQ (list.getTopRow(), (int) (233.0 * 25 / 467));

    const int before = list.getTopRow();
    // Every wheel step moves one whole row, whatever its size: a negative delta moves down, and a
    // positive delta moves up.
    wheel (list, { 100, 100 }, -0.5f);   // downward: one row on
    EXPECT_EQ (list.getTopRow(), before + 1);
    wheel (list, { 100, 100 }, 0.5f);
    wheel (list, { 100, 100 }, 0.5f);
    EXPECT_EQ (list.getTopRow(), before - 1);

    // A rebuild of the rows goes back to the top and clears the selection.
    list.selectRow (3);
    list.refresh (0);
    EXPECT_EQ (list.getTopRow(), 0);
    EXPECT_EQ (list.getSelectedRow(), -1);
}

TEST_F (ListFixture, PressingARowSelectsItAndDoubleClickingTellsTheListeners)
{
    fill (20);
    list.setTopRow (3);

    // Top row 3 plus visible row 2 (y = 78 / 34) gives row 5, and because the list is unfiltered,
    // record 5 too.
    mouse::click (list, { 100, 2 * 34 + 10 });
    EXPECT_EQ (list.getSelectedRow(), 5);
    EXPECT_EQ (list.getSelectedRecord(), 5);
    ASSERT_FALSE (notices.seen.empty());
    EXPECT_EQ (notices.seen.back(), std::make_pair (QelFileNotice::rowSelected, 5));
    EXPECT_EQ (notices.doubleClicks, 0);

    mouse::click (list, { 100, 2 * 34 + 10 });
    EXPECT_EQ (notices.doubleClicks, 1);

    // A double click on the scroll bar only scrolls.
    pumpMessages (600);
    mouse::click (list, { 315, 500 });
    mouse::click (list, { 315, 500 });
    EXPECT_EQ (notices.doubleClicks, 1);

    // Below the last row of a short list: the last row. An empty list: nothing.
    fill (4);
    pumpMessages (600);
    // Four rows end at y = 136, so a click at y = 400 selects the last row, 3.
    mouse::click (list, { 100, 400 });
    EXPECT_EQ (list.getSelectedRow(), 3);

    list.clearLibrary();
    notices.seen.clear();
    pumpMessages (600);
    mouse::click (list, { 100, 20 });
    EXPECT_EQ (list.getSelectedRow(), -1);
    EXPECT_TRUE (notices.seen.empty());

    list.selectRow (0);   // no rows: nothing
    EXPECT_TRUE (notices.seen.empty());
}

TEST_F (ListFixture, DraggingARowPastTheEdgesScrollsOneRowAtATime)
{
    fill (40);
    // Each drag event past an edge scrolls one row: below the 510-pixel bottom it scrolls down,
    // and above y = 0 it scrolls up.
    mouse::press (list, { 100, 100 });
    mouse::dragTo (list, { 100, 520 });
    EXPECT_EQ (list.getTopRow(), 1);
    mouse::dragTo (list, { 100, 530 });
    EXPECT_EQ (list.getTopRow(), 2);
    mouse::dragTo (list, { 100, -4 });
    EXPECT_EQ (list.getTopRow(), 1);
    mouse::release (list, { 100, -4 });
}

TEST_F (ListFixture, ListenersHearTheNoticesLastAddedFirstAndOnlyOnce)
{
    std::vector<int> order;

    struct Tagged : QelFileListener
    {
        Tagged (std::vector<int>& o, int t) : out (o), tag (t) {}
        void libraryListChanged (int, int) override  { out.push_back (tag); }
        void libraryRowDoubleClicked (int, int) override {}
        std::vector<int>& out;
        int tag;
    } first (order, 1), second (order, 2);

    list.addListener (&first);
    list.addListener (&second);
    // The second add of the same listener is ignored, so each notice reaches each listener once.
    list.addListener (&first);
    fill (2);
    order.clear();

    list.selectRow (1);
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    // Both listeners are removed before the test body ends, because they are locals and the list
    // outlives them in the fixture.
    list.removeListener (&first);
    list.removeListener (&second);
}

TEST_F (ListFixture, FilteredRowsAreNumberedByTheirPlaceInTheList)
{
    list.fillStagingFromBlock (joinRecords ({ makeRecord ("One", 2, 1), makeRecord ("Two", 5, 2), makeRecord ("Three", 5, 3),
                                             makeRecord ("Four", 9, 4), makeRecord ("Five", 5, 5) }), 0);
    list.commitStaging (false);
    // Category 5 keeps "Two", "Three" and "Five", the library's records 2, 3 and 5, which show as
    // rows 1, 2 and 3.
    list.setFilterCategory (5);
    list.refresh (1);
    list.selectRow (1);
    pumpMessages (20);

    EXPECT_EQ (list.getNumRows(), 3);

    // What is painted: each row's number on the row's first line, beside its
    // name; the numbers count the shown rows, not the places in the library.
    std::vector<std::pair<juce::String, float>> numbers, names;

    for (const auto& t : paintedTexts (list))
    {
        if (std::abs (t.baseline.x - 7.0f) < 0.5f)
            numbers.emplace_back (t.text, t.baseline.y);
        else if (std::abs (t.baseline.x - 44.0f) < 0.5f)
            names.emplace_back (t.text, t.baseline.y);
    }

    // Baselines are 34 apart, one row each. The names sit 4 pixels lower than the numbers, at x =
    // 44 instead of x = 7.
    const std::vector<std::pair<juce::String, float>> expectedNumbers { { "1", 18.0f }, { "2", 52.0f }, { "3", 86.0f } };
    const std::vector<std::pair<juce::String, float>> expectedNames { { "Two", 22.0f }, { "Three", 56.0f }, { "Five", 90.0f } };
    EXPECT_EQ (numbers, expectedNumbers);
    EXPECT_EQ (names, expectedNames);

    saveSnapshot (list, "library-list-filtered");
}

//==============================================================================
TEST (CatContainer, ButtonsSitInRowsOfFourWithLIST_ALLAloneAndCountersBelow)
{
    CatContainer filter;
    filter.setBounds (400, 140, 440, 380);
    filter.layoutButtons();

    struct Case { int index; juce::Rectangle<int> button; const char* caption; };
    // Buttons are 100 by 18, columns 110 apart and rows 46 apart, and the index is row * 4 +
    // column. For example, 13 = 3 * 4 + 1 sits at (110, 138). Each counter sits just below its
    // button.
    const Case cases[] = {
        { 0,  { 0, 0, 100, 18 },     "-----" },
        { 1,  { 110, 0, 100, 18 },   "KEYS" },
        { 3,  { 330, 0, 100, 18 },   "STRINGS" },
        { 4,  { 0, 46, 100, 18 },    "SOFT LEAD" },
        { 13, { 110, 138, 100, 18 }, "INSTRUMENTS" },
        { 24, { 0, 276, 100, 18 },   "PADS" },
        { 25, { 110, 276, 100, 18 }, "ARPEGGIATOR" },
        { 26, { 330, 276, 100, 18 }, "LIST ALL" },
    };

    for (const auto& c : cases)
    {
        auto* button = filter.getButton (c.index);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getBounds(), c.button) << c.index;
        EXPECT_EQ (button->getCaption(), c.caption) << c.index;
        EXPECT_EQ (button->getIndex(), c.index);
        EXPECT_EQ (filter.getCounter (c.index)->getBounds(), c.button.translated (0, 18)) << c.index;
    }

    // Column 220 of the last row stays empty.
    for (int i = 0; i < CatContainer::numButtons; ++i)
        EXPECT_FALSE (filter.getButton (i)->getBounds().contains (250, 280)) << i;

    // Index 27 is past the last button, so the lookup returns null.
    EXPECT_EQ (filter.getButton (27), nullptr);
}

TEST (CatContainer, APressReleasedInsideTellsTheCategoryAfterwards)
{
    DesktopHost host (460, 400, juce::Colour (0xff373535));
    CatContainer filter;
    filter.setBounds (10, 10, 440, 380);
    filter.layoutButtons();
    host.addAndMakeVisible (filter);

    struct Chosen : CatListener
    {
        void categoryChosen (int category) override { seen.push_back (category); }
        std::vector<int> seen;
    } chosen;

    filter.addListener (&chosen);
    // Adding the same listener twice still gives one notice per choice, as the single 26 below
    // shows.
    filter.addListener (&chosen);

    // The point (380, 285) lies inside LIST ALL at (330, 276, 100, 18).
    mouse::click (filter, { 380, 285 });   // LIST ALL
    EXPECT_TRUE (chosen.seen.empty());     // the change message comes afterwards
    pumpUntil ([&] { return ! chosen.seen.empty(); }, 1000);
    EXPECT_EQ (chosen.seen, (std::vector<int> { 26 }));

    mouse::click (filter, { 50, 9 });       // "-----": category 0
    // Row 1, column 1 is index 1 * 4 + 1 = 5, and the category equals the index.
    mouse::click (filter, { 160, 55 });     // row 1, column 1: category 5
    pumpMessages (50);
    EXPECT_EQ (chosen.seen, (std::vector<int> { 26, 0, 5 }));

    // Pressed, then released outside: nothing.
    auto* keys = filter.getButton (1);
    mouse::press (filter, { 160, 9 });
    EXPECT_TRUE (keys->isPressed());
    // The release at y = 40 lies outside KEYS, which spans y 0 to 18, so the press clears without
    // any choice.
    mouse::release (filter, { 160, 40 });
    EXPECT_FALSE (keys->isPressed());
    pumpMessages (50);
    EXPECT_EQ (chosen.seen.size(), 3u);

    // Hover shows, leaving clears it.
    mouse::move (filter, { 50, 9 });
    EXPECT_TRUE (filter.getButton (0)->isHovered());
    mouse::move (filter, { 250, 250 });
    EXPECT_FALSE (filter.getButton (0)->isHovered());
}

TEST (SimpleLabel, NumbersBelowOneShowNothing)
{
    // A new label has bounds of 100 by 20 and empty text.
    SimpleLabel label (12.0f, juce::Colour (0xff373535), 0, juce::Justification::centred);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 100, 20));
    EXPECT_TRUE (label.getText().isEmpty());

    struct Case { int n; const char* text; };
    for (const auto& c : { Case { 0, "" }, Case { -3, "" }, Case { 1, "1" }, Case { 128, "128" } })
    {
        // Any number below 1 clears the text; other numbers show in plain decimal.
        label.setNumber (c.n);
        EXPECT_EQ (label.getText(), c.text) << c.n;
    }

    // setText shows its text as given, even when it contains a 0.
    label.setText ("Size: 0");
    EXPECT_EQ (label.getText(), "Size: 0");
}
