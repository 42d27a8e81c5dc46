/*
 * Tests for the QelBut button and the QelLabel text box, driven by simulated mouse input on a
 * desktop host and by snapshots of their painted pixels. The recorders below append plain strings
 * to one shared journal, so the order in which change listeners and id listeners are called can be
 * checked in a single comparison. The tests cover the order of notices, which presses and releases
 * notify for each style, the check-box tick, the inner button's geometry, the image's placement
 * and the label's backgrounds.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "editor/QelBut.h"
#include "editor/QelLabel.h"
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
    using Journal = std::vector<std::string>;

    // Logs "name:caption" on each state change; because it holds a reference to the journal, the
    // journal must outlive it.
    struct ChangeRecorder : qelbutChangeListener
    {
        ChangeRecorder (Journal& j, std::string n) : journal (j), name (std::move (n)) {}
        void qelbutStateChanged (QelBut* button) override { journal.push_back (name + ":" + button->getText().toStdString()); }
        Journal& journal;
        std::string name;
    };

    // Logs only the clicked id, so id notices can be ordered against the change notices in the
    // same journal.
    struct IdRecorder : qelbutListener
    {
        explicit IdRecorder (Journal& j) : journal (j) {}
        void qelbutClicked (int id) override { journal.push_back ("id:" + std::to_string (id)); }
        Journal& journal;
    };

    // Counts change messages; the label tests reset count before each case.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };
}

TEST (QelBut, ChangeListenersFirstLastAddedFirstThenIdListenersOncePerClick)
{
    DesktopHost host (200, 100);
    QelBut button ("SEQUENCER", 98, QelButStyle::painted);
    host.addAndMakeVisible (button);
    button.setup (10, 10, 96, 24, true);

    Journal journal;
    ChangeRecorder first (journal, "first"), second (journal, "second");
    IdRecorder ids (journal);

    button.addChangeListener (&first);
    button.addListener (&ids);
    button.addChangeListener (&second);
    button.addChangeListener (&first);   // a second registration changes nothing
    button.addListener (&ids);

    mouse::click (button, { 48, 12 });

    // Change listeners run last-added first, so second comes before first, and each appears once
    // despite the repeated registrations; the id listener follows with one entry even though it
    // was added twice.
    EXPECT_EQ (journal, (Journal { "second:SEQUENCER", "first:SEQUENCER", "id:98" }));
}

// Which presses and releases notify, by style: painted, image and check-box
// buttons on the press; styles with an inner button on a release inside it.
TEST (QelBut, HitRulesByStyle)
{
    // afterPress and afterRelease are running totals of journal entries, and pressedLookAfterPress
    // says whether the button is drawn pressed while the mouse is held.
    struct Case
    {
        const char* what;
        int style, w, h;
        juce::Point<int> press, release;
        int afterPress, afterRelease;
        bool pressedLookAfterPress;
    };

    // For the 24-high dialog button the inner button spans y -5 to 21, so presses at y 22 or 23
    // land on the button itself and behave like a painted button.
    const Case cases[] =
    {
        { "painted: notifies on the press",              QelButStyle::painted,      96, 24, { 40, 12 }, { 40, 12 },  1, 1, true },
        { "painted: release outside only clears",        QelButStyle::painted,      96, 24, { 40, 12 }, { 150, 80 }, 1, 1, true },
        { "image: notifies on the press",                QelButStyle::image,       110, 30, { 40, 15 }, { 40, 15 },  1, 1, true },
        { "bar: click is a release inside",              QelButStyle::barButton,    50, 18, { 25, 9 },  { 25, 9 },   0, 1, false },
        { "bar: release outside does not notify",        QelButStyle::barButton,    50, 18, { 25, 9 },  { 150, 80 }, 0, 0, false },
        { "flat bar: release outside does not notify",   QelButStyle::barButtonFlat, 70, 18, { 25, 9 }, { 150, 80 }, 0, 0, false },
        { "dialog: click is a release inside",           QelButStyle::dialogButton, 60, 24, { 30, 10 }, { 30, 10 },  0, 1, false },
        { "dialog: bottom rows reach the button itself", QelButStyle::dialogButton, 60, 24, { 30, 23 }, { 30, 23 },  1, 1, true },
        { "dialog: second row from the bottom too",      QelButStyle::dialogButton, 60, 24, { 30, 22 }, { 150, 80 }, 1, 1, true },
        { "check box: press at x 25 counts",             QelButStyle::checkBox,    120, 20, { 25, 10 }, { 25, 10 },  1, 1, true },
        { "check box: press at x 26 is ignored",         QelButStyle::checkBox,    120, 20, { 26, 10 }, { 26, 10 },  0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new host and button, so no pressed state or listener carries over from
        // an earlier case.
        DesktopHost host (240, 120);
        QelBut button ("Caption", 5, c.style);
        host.addAndMakeVisible (button);
        button.setup (10, 10, c.w, c.h, true);

        Journal journal;
        IdRecorder ids (journal);
        button.addListener (&ids);

        mouse::move (button, c.press);
        mouse::press (button, c.press);
        EXPECT_EQ ((int) journal.size(), c.afterPress);
        EXPECT_EQ (button.isPressed(), c.pressedLookAfterPress);

        // A release at (150, 80) lies outside the button but still inside the 240 x 120 host.
        mouse::dragTo (button, c.release);
        mouse::release (button, c.release);
        EXPECT_EQ ((int) journal.size(), c.afterRelease);
        // Whatever the style or hit, a release always leaves the button drawn unpressed.
        EXPECT_FALSE (button.isPressed());
    }
}

TEST (QelBut, CheckBoxTickFlipsOnEveryReleaseEvenOfAnIgnoredPress)
{
    DesktopHost host (200, 60);
    QelBut box ("Check", 0, QelButStyle::checkBox);
    host.addAndMakeVisible (box);
    box.setup (10, 10, 120, 20, true);

    // A press at x 10 lies within the first 25 columns, so it notifies and turns the tick on.
    mouse::click (box, { 10, 10 });
    EXPECT_TRUE (box.getOnState());

    mouse::click (box, { 60, 10 });   // beyond x 25: no notice, but the tick still flips
    EXPECT_FALSE (box.getOnState());
}

TEST (QelBut, InnerButtonReachesBeyondTheButton)
{
    struct Case { int style; juce::Rectangle<int> inner; };
    const Case cases[] =
    {
        { QelButStyle::barButton,     { 0, -3, 50, 24 } },
        { QelButStyle::barButtonFlat, { 0, -3, 50, 24 } },
        { QelButStyle::dialogButton,  { 0, -5, 50, 21 } },
    };

    for (const auto& c : cases)
    {
        QelBut button ("X", 0, c.style);
        // For an 18-high button the bar styles' inner button runs from y -3 to 21, and the dialog
        // style's from y -5 to 16.
        button.setup (5, 5, 50, 18, true);
        ASSERT_NE (button.getInnerButton(), nullptr);
        EXPECT_EQ (button.getInnerButton()->getBounds(), c.inner) << c.style;
        EXPECT_TRUE (button.getInnerButton()->isConnectedOnLeft());
        EXPECT_TRUE (button.getInnerButton()->isConnectedOnRight());

        // An owner that resizes the button later keeps the same margins.
        button.setSize (100, 36);
        // Going from 50 x 18 to 100 x 36 adds 18 rows to the inner height, so the top offset and
        // the bottom margin stay as they were.
        EXPECT_EQ (button.getInnerButton()->getBounds(),
                   c.inner.withWidth (100).withHeight (c.inner.getHeight() + 18)) << c.style;
    }

    QelBut painted ("X", 0, QelButStyle::painted);
    painted.setup (0, 0, 50, 18, true);
    // The painted style draws itself and creates no inner button.
    EXPECT_EQ (painted.getInnerButton(), nullptr);
}

TEST (QelBut, ImageButtonDrawsItsImageCentredVertically)
{
    DesktopHost host (200, 80);
    QelBut button ({}, 0, QelButStyle::image);
    host.addAndMakeVisible (button);
    button.setup (10, 10, 90, 30, true);

    // The snapshot keeps the alpha channel, so rows without the image read as fully transparent.
    const auto shot = snapshotOf (button);

    // (30 - 22) / 2 = 4: rows 0-3 and 26-29 stay empty.
    for (int x : { 0, 45, 89 })
    {
        EXPECT_EQ (shot.getPixelAt (x, 3).getAlpha(), 0) << x;
        EXPECT_EQ (shot.getPixelAt (x, 4).getAlpha(), 255) << x;
        EXPECT_EQ (shot.getPixelAt (x, 25).getAlpha(), 255) << x;
        EXPECT_EQ (shot.getPixelAt (x, 26).getAlpha(), 0) << x;
    }

    // The last column is the image's column 119, its right edge.
    EXPECT_NE (shot.getPixelAt (89, 15), shot.getPixelAt (88, 15));
}

TEST (QelLabel, PressInsideTheBorderSendsAChangeMessage)
{
    DesktopHost host (200, 60);
    QelLabel label;
    label.setup ("Chan: 1", "Arial", 12.0f, juce::Justification::centred);
    label.setBackground (2, 0xff000000);
    label.setBounds (20, 20, 62, 15);
    host.addAndMakeVisible (label);

    ChangeCounter counter;
    label.addChangeListener (&counter);

    struct Case { juce::Point<int> at; int messages; };
    // On the 62 x 15 label, presses in column 0 or row 0 send nothing, while (30, 7) and the far
    // corner (61, 14) each send one message.
    const Case cases[] = { { { 0, 7 }, 0 }, { { 30, 0 }, 0 }, { { 30, 7 }, 1 }, { { 61, 14 }, 1 } };

    for (const auto& c : cases)
    {
        counter.count = 0;
        mouse::click (label, c.at);
        // Change messages are delivered asynchronously on the message thread, so the queue is
        // pumped before counting.
        pumpMessages (10);
        EXPECT_EQ (counter.count, c.messages) << c.at.toString();
    }

    label.removeChangeListener (&counter);
}

TEST (QelLabel, FrameModesAndText)
{
    QelLabel label;
    label.setBounds (0, 0, 40, 12);
    // With no background mode set, the label reports itself as not opaque.
    EXPECT_FALSE (label.isOpaque());

    // Mode 1 fills the whole label with the given colour and makes it opaque.
    label.setBackground (1, 0xffd69000);
    EXPECT_TRUE (label.isOpaque());
    auto filled = snapshotOf (label);
    EXPECT_EQ (filled.getPixelAt (0, 0), juce::Colour (0xffd69000));

    // Mode 2 draws a one-pixel grey frame at the outer edges and fills the inside with the given
    // colour.
    label.setBackground (2, 0xff000000);
    auto framed = snapshotOf (label);
    EXPECT_EQ (framed.getPixelAt (0, 0), juce::Colour (0xff9f9f9f));
    EXPECT_EQ (framed.getPixelAt (39, 11), juce::Colour (0xff9f9f9f));
    EXPECT_EQ (framed.getPixelAt (1, 1), juce::Colour (0xff000000));

    label.setText ("OFF-LINE");
    EXPECT_EQ (label.getText(), "OFF-LINE");
}
