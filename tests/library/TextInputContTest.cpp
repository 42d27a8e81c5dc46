/*
 * Checks a question panel with a title, a text editor, an optional category field and up to three
 * buttons, all configured by setup. Its arguments are, in order, the title, the initial text, the
 * CANCEL, OK and NO captions, a category (-1 hides the field), and a tag and detail that every
 * answer carries back. Layout is checked as exact rectangles on a 1000-pixel-wide panel. The
 * category menu is driven both by calling categoryMenuChosen directly and by real clicks through a
 * scripted menu runner. Answers are recorded by listeners that log each callback.
 */
#include <gtest/gtest.h>
#include "library/LibraryCodes.h"
#include "library/TextInputCont.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedMenuRunner.h"

using namespace testing_support;

namespace
{
    // Records every callback with a letter for its kind (A accepted, D declined, C cancelled), so
    // one vector comparison checks both the order and the tag and detail.
    struct Answers : textmsgListener
    {
        void textAccepted (int tag, int detail) override  { seen.push_back ({ 'A', tag, detail }); }
        void textDeclined (int tag, int detail) override  { seen.push_back ({ 'D', tag, detail }); }
        void textCancelled (int tag, int detail) override { seen.push_back ({ 'C', tag, detail }); }

        struct Answer
        {
            char kind; int tag, detail;
            // Field-by-field equality lets EXPECT_EQ compare whole vectors of answers.
            bool operator== (const Answer& o) const { return kind == o.kind && tag == o.tag && detail == o.detail; }
        };

        std::vector<Answer> seen;
    };
}

TEST (TextInputCont, ThreeButtonsCentreAsAGroupAndTwoAsAPair)
{
    TextInputCont panel;
    // Before any setup the panel has a default 600 by 400 size and shows only the OK button.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_TRUE (panel.getOkButton().isVisible());
    EXPECT_FALSE (panel.getNoButton().isVisible());
    EXPECT_FALSE (panel.getCancelButton().isVisible());

    panel.setBounds (0, 0, 1000, 528);
    // Captions go in the order CANCEL, OK, NO, so "YES" lands on the OK button; category -1 keeps
    // the category field hidden.
    panel.setup ("Append Programs?", {}, "CANCEL", "YES", "NO", -1, 256, 5);

    EXPECT_EQ (panel.getTitleLabel().getText(), "Append Programs?");
    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (20, 24, 960, 30));
    // Centred: the 280-wide editor starts at (1000 - 280) / 2 = 360, and the title spans the width
    // less 20 on each side.
    EXPECT_EQ (panel.getEditor().getBounds(), juce::Rectangle<int> (360, 64, 280, 24));
    // Three 100-wide buttons with 20-pixel gaps take 340 pixels, so the group starts at (1000 -
    // 340) / 2 = 330, then 450 and 570.
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (330, 116, 100, 34));
    EXPECT_EQ (panel.getNoButton().getBounds(), juce::Rectangle<int> (450, 116, 100, 34));
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (570, 116, 100, 34));
    EXPECT_EQ (panel.getOkButton().getCaption(), "YES");
    EXPECT_EQ (panel.getNoButton().getCaption(), "NO");
    EXPECT_EQ (panel.getCancelButton().getCaption(), "CANCEL");
    EXPECT_FALSE (panel.isCategoryFieldShown());

    // An empty caption hides its button and keeps the caption it had.
    panel.setup ("Delete x ?", {}, "CANCEL", "OK", {}, -1, 1024, 0);
    EXPECT_FALSE (panel.getNoButton().isVisible());
    EXPECT_EQ (panel.getNoButton().getCaption(), "NO");
    // With NO hidden only two buttons remain, 220 pixels in all, so OK starts at (1000 - 220) / 2
    // = 390 and CANCEL at 510.
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (390, 116, 100, 34));
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (510, 116, 100, 34));

    // A message with its one button in the NO place.
    panel.setup ("Gone", {}, {}, {}, "OK", -1, 0, 0);
    EXPECT_FALSE (panel.getOkButton().isVisible());
    EXPECT_FALSE (panel.getCancelButton().isVisible());
    EXPECT_TRUE (panel.getNoButton().isVisible());
    EXPECT_EQ (panel.getNoButton().getCaption(), "OK");
}

TEST (TextInputCont, TheCategoryFieldShowsTheNameInCapitalsAndLowersTheButtons)
{
    TextInputCont panel;
    panel.setBounds (0, 0, 1000, 528);
    // Category 0 shows the field; the text is passed with its trailing spaces, and getText returns
    // it unchanged.
    panel.setup ("Rename Bright Lead      :", "Bright Lead     ", "CANCEL", "OK", {}, 0, 1280, 0);

    EXPECT_TRUE (panel.isCategoryFieldShown());
    EXPECT_EQ (panel.getCategoryText(), "- NOT ASSIGNED -");
    // The field sits 30 pixels below the editor's top, and every button moves down by 20, from 116
    // to 136.
    EXPECT_EQ (panel.getCategoryField(), juce::Rectangle<int> (360, 94, 280, 30));
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (390, 136, 100, 34));
    EXPECT_EQ (panel.getText(), "Bright Lead     ");

    // Menu ids are the category plus one, so id 9 selects category 8, whose menu item "Soft Bass"
    // is shown in capitals.
    panel.categoryMenuChosen (9);
    EXPECT_EQ (panel.getCategory(), 8);
    EXPECT_EQ (panel.getCategoryText(), "SOFT BASS");

    panel.categoryMenuChosen (0);   // dismissed: nothing changes
    // Id 27 is past the 26 menu items and, like 0, leaves the category as it was.
    panel.categoryMenuChosen (27);
    EXPECT_EQ (panel.getCategory(), 8);

    // The next question without a category hides the field again.
    panel.setup ("Append Programs?", {}, "CANCEL", "YES", "NO", -1, 256, 5);
    EXPECT_FALSE (panel.isCategoryFieldShown());
    // Buttons return to 116 once the field is hidden.
    EXPECT_EQ (panel.getOkButton().getY(), 116);
}

TEST (TextInputCont, APressInsideTheFieldOpensTheCategoryMenuAtTheEditor)
{
    DesktopHost host (1000, 528);
    ScriptedMenuRunner menus;
    TextInputCont panel;
    panel.setMenuRunner (&menus);
    host.addAndMakeVisible (panel);
    panel.setBounds (host.getLocalBounds());
    // Category 3 shows the field, which spans y 94 to 124 on this panel, so y 110 is inside it and
    // y 50 is not.
    panel.setup ("Program name:", "Init", "CANCEL", "OK", {}, 3, 1536, 0);

    mouse::click (panel, { 500, 50 });   // outside the field
    EXPECT_TRUE (menus.shown.empty());

    // Menu id 25 selects category 24 by the id-minus-one rule.
    menus.answerNext (25);   // "Sound FX"
    mouse::click (panel, { 500, 110 });
    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].items.size(), 26u);
    EXPECT_EQ (menus.shown[0].items[8].text, "Soft Bass");
    // The menu is anchored to the text editor, not to the point clicked.
    EXPECT_EQ (menus.shown[0].target, &panel.getEditor());

    // The menu finishes asynchronously, so the category is read only after the message loop has
    // closed it.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.isCategoryMenuOpen(); }));
    EXPECT_EQ (panel.getCategory(), 24);
    EXPECT_EQ (panel.getCategoryText(), "PADS");

    // No scripted answer is queued, so this menu is dismissed and the category stays 24.
    mouse::click (panel, { 500, 110 });   // dismissed
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.isCategoryMenuOpen(); }));
    EXPECT_EQ (panel.getCategory(), 24);
}

TEST (TextInputCont, OnlyTheButtonsAnswerWithTheTagAndDetail)
{
    DesktopHost host (1000, 528);
    TextInputCont panel;
    host.addAndMakeVisible (panel);
    panel.setBounds (host.getLocalBounds());

    Answers first, second;
    panel.addListener (&first);
    panel.addListener (&second);
    // The second add of the same listener is ignored, so each listener records each answer once.
    panel.addListener (&first);

    panel.setup ("Append Programs?", {}, "CANCEL", "YES", "NO", -1, 256, 5);
    // OK, NO and CANCEL map to accepted, declined and cancelled, each carrying the tag and detail
    // from the last setup.
    mouse::click (panel.getOkButton(), { 50, 17 });
    mouse::click (panel.getNoButton(), { 50, 17 });
    mouse::click (panel.getCancelButton(), { 50, 17 });

    const std::vector<Answers::Answer> expected { { 'A', 256, 5 }, { 'D', 256, 5 }, { 'C', 256, 5 } };
    EXPECT_EQ (first.seen, expected);
    EXPECT_EQ (second.seen, expected);

    // The panel stays: its owner hides it.
    EXPECT_TRUE (panel.isVisible());

    // Return and Escape in the text answer nothing.
    panel.setup ("Program name:", "Init", "CANCEL", "OK", {}, 0, 1536, 0);
    panel.getEditor().grabKeyboardFocus();
    panel.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    panel.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (30);
    EXPECT_EQ (first.seen.size(), 3u);

    // An id that is not one of the panel's answer codes produces no callback, even with the OK
    // button as source.
    panel.libButClicked (&panel.getOkButton(), 1219);   // not an answer
    EXPECT_EQ (first.seen.size(), 3u);

    // The listeners are declared after the panel and so are destroyed before it; they are removed
    // while still alive.
    panel.removeListener (&first);
    panel.removeListener (&second);
}

// Every listener hears each answer once, the last added first.
TEST (TextInputCont, ListenersHearTheAnswerLastAddedFirstAndOnlyOnce)
{
    DesktopHost host (1000, 528);
    TextInputCont panel;
    host.addAndMakeVisible (panel);
    panel.setBounds (host.getLocalBounds());

    std::vector<juce::String> heard;

    // Logs its name with each callback, so a single vector shows the order in which listeners were
    // called.
    struct Named : textmsgListener
    {
        Named (std::vector<juce::String>& l, const char* n) : log (l), name (n) {}

        void textAccepted (int, int) override  { log.push_back (juce::String (name) + " accepted"); }
        void textDeclined (int, int) override  { log.push_back (juce::String (name) + " declined"); }
        void textCancelled (int, int) override { log.push_back (juce::String (name) + " cancelled"); }

        std::vector<juce::String>& log;
        const char* name;
    };

    Named a (heard, "A"), b (heard, "B"), c (heard, "C");
    panel.addListener (&a);
    panel.addListener (&b);
    // The duplicate is ignored, so the order stays A, B, C and calls run from C back to A.
    panel.addListener (&a);   // already there: stays in its place
    panel.addListener (&c);

    panel.setup ("Append Programs?", {}, "CANCEL", "YES", "NO", -1, 256, 5);
    mouse::click (panel.getOkButton(), { 50, 17 });
    mouse::click (panel.getCancelButton(), { 50, 17 });

    const std::vector<juce::String> expected { "C accepted", "B accepted", "A accepted",
                                               "C cancelled", "B cancelled", "A cancelled" };
    EXPECT_EQ (heard, expected);

    // A removed listener hears nothing more; the others keep their order.
    panel.removeListener (&b);
    heard.clear();
    mouse::click (panel.getNoButton(), { 50, 17 });
    EXPECT_EQ (heard, (std::vector<juce::String> { "C declined", "A declined" }));

    panel.removeListener (&a);
    panel.removeListener (&c);
}
