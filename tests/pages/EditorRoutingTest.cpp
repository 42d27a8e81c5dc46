/*
 * Tests how the main component routes parameterChanged and editBufferReplaced posts to the editor
 * page and to the magnified view. The page takes every value, while the view's controls follow
 * only for the section it shows; opening a section copies the page's values and texts into the
 * view. shownValues takes a picture of displayed values, which is compared before and after posts
 * that must move nothing.
 */
#include "pages/PageTestSupport.h"
#include "pages/EditorControlTable.h"
#include "synth/ParDes.h"

using namespace page_test;

// parameterChanged and editBufferReplaced, as the main component routes them
// to the editor page and the magnified view.
namespace
{
    struct EditorRoutingFixture : ::testing::Test
    {
        OpenEditor editor;

        EditorPanel& page() const   { return editor.page(); }
        FlashPanel& view() const    { return editor.view(); }

        // One value per control in array order, so two pictures compare equal only if no control
        // moved.
        std::vector<int> shownValues (const juce::OwnedArray<QelCont>& controls) const
        {
            std::vector<int> values;
            for (auto* c : controls)
                values.push_back (c->displayedValue);
            return values;
        }
    };
}

TEST_F (EditorRoutingFixture, ClockDivideReachesThePageAndTheViewShowingItsSection)
{
    // Value 5 of parameter 96 reads "8th N T" on the page; the view shows another section and
    // keeps its old text.
    editor.post (MidiStateCode::parameterChanged, 0, 96, 5);
    EXPECT_EQ (page().controls[96]->displayedValue, 5);
    EXPECT_EQ (page().controls[96]->getValueText(), "8th N T");
    EXPECT_NE (view().controls[96]->getValueText(), "8th N T");   // the view shows another section

    // Section 6 holds parameter 96, so opening it copies the page's 5 into the view.
    editor.main().openSection (106);
    EXPECT_EQ (view().controls[96]->displayedValue, 5);

    editor.post (MidiStateCode::parameterChanged, 0, 96, 7);
    EXPECT_EQ (view().controls[96]->displayedValue, 7);
    EXPECT_EQ (view().controls[96]->getValueText(), "16th N 1/2S");
    EXPECT_EQ (page().controls[96]->displayedValue, 7);

    // Play Sw Mode (94) reaches the page; the view shows section 6 and leaves it.
    editor.post (MidiStateCode::parameterChanged, 0, 94, 1);
    EXPECT_EQ (page().controls[94]->getValueText(), "TOGGLE");
    EXPECT_NE (view().controls[94]->getValueText(), "TOGGLE");
}

// Index 117 is the category byte and 184 and 199 are the first and last of the sixteen name bytes;
// none of the posted indices may move a control on either side or change the category shown.
TEST_F (EditorRoutingFixture, CategoryAndNameBytesMoveNoControl)
{
    const auto pageBefore = shownValues (page().controls);
    const auto viewBefore = shownValues (view().controls);
    const auto category = page().lcd->categoryName;

    for (int index : { 117, 115, 119, 184, 199 })
        editor.post (MidiStateCode::parameterChanged, 0, index, 3);

    EXPECT_EQ (shownValues (page().controls), pageBefore);
    EXPECT_EQ (shownValues (view().controls), viewBefore);
    EXPECT_EQ (page().lcd->categoryName, category);
}

// These values arrive while the view is closed and must appear once section 5 is opened; 160 for
// parameter 41 reads "2/3 st" and 9 for 44 "Low Pass".
TEST_F (EditorRoutingFixture, OpeningASectionCopiesWhatThePageShows)
{
    // Values that changed while the view showed another section.
    editor.post (MidiStateCode::parameterChanged, 0, 41, 160);
    editor.post (MidiStateCode::parameterChanged, 0, 44, 9);
    editor.post (MidiStateCode::parameterChanged, 0, 45, 1);

    editor.main().openSection (105);
    EXPECT_TRUE (view().isVisible());
    // While the view is open the page's controls lose their showing flag; closing it sets the flag
    // again.
    EXPECT_FALSE (page().controls[41]->isShowingFlagSet());

    for (int p = 41; p <= 60; ++p)
    {
        EXPECT_EQ (view().controls[p]->displayedValue, page().controls[p]->displayedValue) << p;
        EXPECT_EQ (view().controls[p]->getValueText(), page().controls[p]->getValueText()) << p;
    }

    EXPECT_EQ (view().controls[41]->getValueText(), "2/3 st");
    EXPECT_EQ (view().controls[44]->getValueText(), "Low Pass");

    editor.main().closeSection();
    EXPECT_FALSE (view().isVisible());
    EXPECT_TRUE (page().controls[41]->isShowingFlagSet());
}

// Every row gets its range midpoint plus one, for example 64 for a range of 0 to 127, which is
// also what the first graph's attack must show on both sides.
TEST_F (EditorRoutingFixture, ReplacedEditBufferRefreshesThePageAndTheShownSection)
{
    editor.main().openSection (100);
    auto& bank = editor.processor->getHostPresetBank();

    for (const auto& row : EditorControlTable::rows)
        bank.setCurrentByte (row.param, (row.min + row.max) / 2 + 1);

    editor.post (MidiStateCode::editBufferReplaced, 0, 0, 0);

    for (const auto& row : EditorControlTable::rows)
    {
        const int v = (row.min + row.max) / 2 + 1;
        EXPECT_EQ (page().controls[row.param]->displayedValue, v) << row.param;
        EXPECT_EQ (page().controls[row.param]->getValueText(), ParDes::valueText (row.type, v)) << row.param;

        // Only rows of section 0, the one open, must have reached the view.
        if (row.section == 0)
            EXPECT_EQ (view().controls[row.param]->displayedValue, v) << row.param;
    }

    EXPECT_EQ (page().envelopes[0]->stageValues[0], 64.0f);
    EXPECT_EQ (view().envelopes[0]->stageValues[0], 64.0f);
}
