#include "pages/PageTestSupport.h"
#include "pages/EditorControlTable.h"

using namespace page_test;

// The magnified view of one section, opened and closed in the editor as a
// user does it: a right press on the page, a press outside the magnified frame.
namespace
{
    struct MagnifiedViewFixture : ::testing::Test
    {
        OpenEditor editor;

        FlashPanel& view() const    { return editor.view(); }
        EditorPanel& page() const   { return editor.page(); }

        // Opens the section as the page's right press does.
        void open (int section)
        {
            editor.main().openSection (100 + section);
            pumpMessages (10);
        }

        std::vector<int> visibleControls() const
        {
            std::vector<int> shown;
            for (int p = 0; p < view().controls.size(); ++p)
                if (view().controls[p]->isVisible())
                    shown.push_back (p);
            return shown;
        }
    };
}

TEST_F (MagnifiedViewFixture, SectionIsCentredAtOneAndAHalfTimesItsSize)
{
    open (3);   // "MODULATORS", 200 x 317, enlarged to 205 x 322
    EXPECT_TRUE (view().isVisible());
    EXPECT_EQ (view().shownSection, 3);
    EXPECT_EQ (view().offsetX, 420);
    EXPECT_EQ (view().offsetY, 100);
    EXPECT_EQ (view().getMagnifiedFrame(), juce::Rectangle<float> (420.0f, 100.0f, 307.5f, 483.0f));

    // "Mod Source" of parameter 70: design (598, 204) in a frame at (587, 165).
    EXPECT_EQ (view().controls[70]->getBounds(), juce::Rectangle<int> (442, 137, 172, 48));
    EXPECT_EQ (view().controls[70]->getScale(), 1.5f);

    std::vector<int> expected;
    for (int p = 70; p <= 81; ++p)
        expected.push_back (p);
    EXPECT_EQ (visibleControls(), expected);
    EXPECT_EQ (view().shownControls.size(), 12);

    for (auto* graph : view().envelopes)
        EXPECT_FALSE (graph->isVisible());
}

TEST_F (MagnifiedViewFixture, EnvelopeSectionsShowTheirGraphMagnified)
{
    for (int section = 0; section < 3; ++section)
    {
        open (section);
        const int offsetX = view().offsetX;
        EXPECT_EQ (offsetX, (int) ((1148.0f - 567.0f * 1.5f) * 0.5f));

        for (int e = 0; e < 3; ++e)
            EXPECT_EQ (view().envelopes[e]->isVisible(), e == section);

        auto& graph = *view().envelopes[section];
        EXPECT_EQ (graph.getBounds(), juce::Rectangle<int> (offsetX + 495, 106, 339, 123));
        EXPECT_EQ (graph.scale, 1.5f);
        editor.main().closeSection();
    }

    open (5);
    for (auto* graph : view().envelopes)
        EXPECT_FALSE (graph->isVisible());
}

TEST_F (MagnifiedViewFixture, PressOnTheFramesEdgeKeepsTheViewOpenAndOnePixelBeyondClosesIt)
{
    struct Case { const char* what; int x, y; bool closes; };
    const Case cases[] =
    {
        { "right edge",            727, 300, false },
        { "one pixel right",       728, 300, true },
        { "left edge",             420, 300, false },
        { "one pixel left",        419, 300, true },
        { "top edge",              500, 100, false },
        { "one pixel above",       500, 99,  true },
        { "bottom edge",           500, 583, false },
        { "one pixel below",       500, 584, true },
        { "inside, beside the controls", 425, 570, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (3);
        ASSERT_TRUE (view().isVisible());

        mouse::click (view(), { c.x, c.y }, c.closes ? juce::ModifierKeys::leftButtonModifier
                                                     : juce::ModifierKeys::rightButtonModifier);
        pumpMessages (20);

        EXPECT_EQ (view().isVisible(), ! c.closes);
        EXPECT_EQ (page().controls[70]->isShowingFlagSet(), c.closes);
        EXPECT_EQ (view().controls[70]->isShowingFlagSet(), ! c.closes);
        editor.main().closeSection();
    }
}

TEST_F (MagnifiedViewFixture, RightPressInsideTheViewChangesNothing)
{
    open (0);
    const auto before = editor.processor->getHostPresetBank().getCurrentByte (28);

    mouse::click (*view().controls[28], { 20, 20 }, juce::ModifierKeys::rightButtonModifier);
    mouse::click (*view().envelopes[0], view().envelopes[0]->getPoint (1).toInt() * 1.5f, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (30);

    EXPECT_TRUE (view().isVisible());
    EXPECT_EQ (view().shownSection, 0);
    EXPECT_EQ (editor.processor->getHostPresetBank().getCurrentByte (28), before);
}

TEST_F (MagnifiedViewFixture, ShowGroupIgnoresSectionsOutsideTheTen)
{
    open (5);
    const auto shown = visibleControls();
    const int x = view().offsetX;

    for (int section : { -1, -100, 10, 11 })
    {
        view().showGroup (section, 1148);
        EXPECT_EQ (view().shownSection, 5);
        EXPECT_EQ (view().offsetX, x);
        EXPECT_EQ (visibleControls(), shown);
        EXPECT_TRUE (view().isVisible());
    }
}

TEST_F (MagnifiedViewFixture, SequencerSectionIsTitledInTheViewOnly)
{
    EXPECT_EQ (page().sectionTitles[6], "");
    EXPECT_EQ (view().sectionTitles[6], "SEQUENCER");
    EXPECT_EQ (view().sectionTitles[8], " PUSH IT!");

    open (6);
    std::vector<int> expected { 15, 95, 96, 97, 98, 99, 100 };
    EXPECT_EQ (visibleControls(), expected);
}

TEST_F (MagnifiedViewFixture, ValuesReachTheViewOnlyForItsShownSection)
{
    open (0);

    editor.post (MidiStateCode::parameterChanged, 0, 29, 77);
    EXPECT_EQ (view().controls[29]->displayedValue, 77);
    EXPECT_EQ (view().controls[29]->getValueText(), "77");
    EXPECT_EQ (view().envelopes[0]->stageValues[1], 77.0f);
    EXPECT_EQ (page().controls[29]->displayedValue, 77);

    const int volume = view().controls[40]->displayedValue;
    editor.post (MidiStateCode::parameterChanged, 0, 40, volume == 90 ? 91 : 90);
    EXPECT_EQ (view().controls[40]->displayedValue, volume);
    EXPECT_NE (page().controls[40]->displayedValue, volume);

    // Opening the amplifier section brings the view's controls up to the page's values.
    editor.main().closeSection();
    open (1);
    for (int p = 32; p <= 40; ++p)
    {
        EXPECT_EQ (view().controls[p]->displayedValue, page().controls[p]->displayedValue) << p;
        EXPECT_EQ (view().controls[p]->getValueText(), page().controls[p]->getValueText()) << p;
    }
}

//==============================================================================
// In an editor larger than 1148 x 700 the view stayed 1148 x 700: the strip
// right of it and the band below stayed live, and a wide section's frame was
// cut. It covers the whole editor now, with its frame centred, also after a
// resize while it is open. In an editor too small for the magnified frame
// (OSCILLATORS is 952.5 pixels wide) the whole view is drawn smaller.
TEST_F (MagnifiedViewFixture, ViewNoLongerStays1148x700InALargerEditor)
{
    auto& window = editor.window->editor();
    auto& main = editor.main();

    struct Case { int w, h; float fit; int offsetX, offsetY; };
    const Case cases[] =
    {
        { 1377, 840, 1.0f, 212, 100 },   // OSCILLATORS: 635 x 159 enlarged, 952.5 x 238.5 magnified
        { 975,  595, 1.0f,  11, 100 },
        { 452,  276, 452.0f / 969.0f, 8, 100 },   // drawn smaller: laid out in 969 x 592
    };

    window.setSize (1377, 840);
    pumpMessages (10);
    open (7);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        window.setSize (c.w, c.h);
        pumpMessages (10);

        EXPECT_TRUE (view().isVisible());
        const auto covered = main.getLocalArea (&view(), view().getLocalBounds().toFloat());
        EXPECT_TRUE (covered.contains (main.getLocalBounds().toFloat()));
        EXPECT_LT (covered.getRight() - (float) c.w + covered.getBottom() - (float) c.h, 1.0f);
        EXPECT_NEAR (view().getTransform().mat00, c.fit, 1.0e-4);
        EXPECT_EQ (view().offsetX, c.offsetX);
        EXPECT_EQ (view().offsetY, c.offsetY);

        // "Osc 1 Freq" at design (20, 26) in a frame at (13, 2).
        EXPECT_EQ (view().controls[0]->getBounds().getPosition(), juce::Point<int> (c.offsetX + 16, c.offsetY + 39));

        // The veil reaches the editor's far corner; a press there closes the view.
        EXPECT_EQ (main.getComponentAt (c.w - 20, c.h - 3), &view());
    }

    window.setSize (1377, 840);
    pumpMessages (10);
    EXPECT_LE (view().getMagnifiedFrame().getRight(), 1377.0f);

    mouse::click (view(), { 1370, 30 });
    pumpMessages (20);
    EXPECT_FALSE (view().isVisible());
    EXPECT_TRUE (page().controls[0]->isShowingFlagSet());
}

// A wheel notch on "Note Vel" (beyond x 1148 at 1377 wide) under the open view
// changed parameter 93 and sent it, while the knob did not move.
TEST (MagnifiedViewInALargerEditor, WheelOverAPageControlBeyond1148x700NoLongerChangesIt)
{
    LinkedEditor p;
    auto& window = p.window->editor();
    window.setSize (1377, 840);
    p.settle();

    auto& noteVel = *p.page().controls[93];
    const auto spot = window.getLocalPoint (&noteVel, juce::Point<int> (noteVel.getWidth() / 2, 8));
    ASSERT_GT (spot.x, 1148);

    p.main().openSection (100);
    p.settle();
    const int before = p.editByte (93);
    p.backend.clearOutputLog ("virtual:out:1");
    p.host.clear();

    wheel (window, spot, 1.0f);
    p.settle();

    EXPECT_TRUE (p.view().isVisible());
    EXPECT_EQ (p.editByte (93), before);
    EXPECT_EQ (noteVel.displayedValue, before);
    EXPECT_TRUE (p.backend.sentBytes ("virtual:out:1").empty());
    EXPECT_TRUE (p.host.copy().empty());

    // The same notch with the view closed turns the knob.
    p.main().closeSection();
    wheel (window, spot, 1.0f);
    p.settle();
    EXPECT_NE (p.editByte (93), before);
}
