/*
 * Tests the editor page on its own in a desktop window, driven by simulated mouse input. The
 * fixture selects output port 1, shows the page at the origin, counts its change broadcasts and
 * fills it from the edit buffer. Tests then read popupRequest, the change count, the controls'
 * displayed values, the envelope stage values and the parameters the processor logged as sent.
 * takeSentParameters clears the log it reads, so a test calls it once before acting to drop
 * earlier traffic.
 */
#include "pages/PageTestSupport.h"
#include "support/RepaintRecorder.h"
#include "pages/EditorControlTable.h"
#include "synth/ParDes.h"

using namespace page_test;

// The editor page on its own, in a window: which section a right press asks
// for, what an envelope drag sends, and how values reach the controls.
namespace
{
    // Counts the page's change broadcasts; takeChanges reads the count and resets it.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    struct EditorPageFixture : ::testing::Test
    {
        // Runs after every member is built, so the page already holds the processor it was given
        // and can be shown, listened to and filled from the edit buffer.
        EditorPageFixture()
        {
            state().selectOutputPort (1);
            host.addAndMakeVisible (page);
            page.setTopLeftPosition (0, 0);
            page.addChangeListener (&changes);
            page.refreshFromEditBuffer();
        }

        MidiCntrState& state() const   { return processor->getState(); }

        // The bounds follow the 1148 x 700 design size times the scale, so 0.5 gives 574 x 350.
        void setScale (float s)
        {
            page.setBounds (0, 0, (int) (1148.0f * s), (int) (700.0f * s));
            page.setScale (s);
        }

        int takeChanges()
        {
            // Change broadcasts arrive through the message queue, so they are pumped before the
            // count is read.
            pumpMessages (20);
            const int n = changes.count;
            changes.count = 0;
            return n;
        }

        // The program parameters sent to the synthesizer, in order.
        std::vector<int> takeSentParameters()
        {
            std::vector<int> params;
            int msb = 0, lsb = 0;

            // Rebuilds the parameter indices from NRPN traffic: controllers 99 and 98 select the
            // NRPN number's high and low seven bits, and each controller 38 (data entry) adds
            // every parameter below 109 whose NRPN number is msb * 128 + lsb. With msb 0 and lsb
            // 36 that is parameter 36.
            for (const auto& m : processor.midiLog->copy())
            {
                if (! m.isController())
                    continue;

                if (m.getControllerNumber() == 99) msb = m.getControllerValue();
                if (m.getControllerNumber() == 98) lsb = m.getControllerValue();

                if (m.getControllerNumber() == 38)
                    for (int p = 0; p < 109; ++p)
                        if (state().nrpnNumbers[(size_t) p] == msb * 128 + lsb)
                            params.push_back (p);
            }

            // Cleared so that the next call reports only what is sent after this one.
            processor.midiLog->clear();
            return params;
        }

        // Declared before the page, so it is built first and can be handed to the page's
        // constructor.
        TestProcessor processor;
        DesktopHost host { 1148, 700 };
        EditorPanel page { *processor };
        ChangeCounter changes;
    };
}

// A case with request -1 expects no broadcast and popupRequest still 0; any other expects one
// broadcast carrying 100 plus the section number. At full size x 589 inside the LFO frame asks for
// 105, while x 587 on its edge and x 580 on the orange asks for nothing.
TEST_F (EditorPageFixture, RightPressAsksForTheSectionUnderIt)
{
    struct Case { const char* what; float scale; int x, y; int request; };
    const Case cases[] =
    {
        { "empty part of the LFO frame",     1.0f, 589, 600, 105 },
        { "orange between the frames",       1.0f, 580, 300, -1 },
        { "on the frame's left edge",        1.0f, 587, 600, -1 },
        { "untitled sequencer frame",        1.0f, 1130, 150, 106 },
        { "the Attack knob of the filter",   1.0f, 180, 290, 100 },
        { "a list of the modulators",        1.0f, 650, 194, 103 },
        { "half size, inside the LFO frame", 0.5f, 295, 300, 105 },
        { "half size, orange",               0.5f, 290, 150, -1 },
        { "half size, ASSIGN",               0.5f, 506, 162, 109 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setScale (c.scale);
        // Reset so that a press which asks for nothing is seen as 0 rather than the previous
        // case's value.
        page.popupRequest = 0;
        // Drops broadcasts left over from the rescale or the previous case.
        takeChanges();

        mouse::click (page, { c.x, c.y }, juce::ModifierKeys::rightButtonModifier);

        EXPECT_EQ (takeChanges(), c.request < 0 ? 0 : 1);
        EXPECT_EQ (page.popupRequest, c.request < 0 ? 0 : c.request);
    }

    // A left press asks for nothing.
    setScale (1.0f);
    // The same point where a right press asked for 105.
    mouse::click (page, { 589, 600 });
    EXPECT_EQ (takeChanges(), 0);
}

// Envelope graph e asks for section 100 + e, the press reaching the page through the graph.
TEST_F (EditorPageFixture, RightPressOnAnEnvelopeGraphAsksForItsSection)
{
    for (int e = 0; e < 3; ++e)
    {
        page.popupRequest = 0;
        takeChanges();
        auto& graph = *page.envelopes[e];
        mouse::click (graph, { 150, 30 }, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (takeChanges(), 1);
        EXPECT_EQ (page.popupRequest, 100 + e);
    }
}

// Parameters 36 to 39 are the stages of the second envelope graph, all set to 30 before the page
// is filled.
TEST_F (EditorPageFixture, EnvelopeDragSendsOnlyTheStagesThatChanged)
{
    auto& bank = processor->getHostPresetBank();
    for (int p = 36; p <= 39; ++p)
        bank.setCurrentByte (p, 30);

    page.refreshFromEditBuffer();
    auto& amp = *page.envelopes[1];
    // Drops whatever the refresh sent.
    takeSentParameters();

    // The attack handle alone: only parameter 36, and the knob waits for the value to come back.
    const auto peak = amp.getPoint (1).toInt();
    // 15 pixels right in five steps raise the attack by 10, from 30 to 40; several sends may be
    // logged along the way, each of parameter 36.
    mouse::drag (amp, peak, peak + juce::Point<int> (15, 0), 5);
    pumpMessages (20);

    auto sent = takeSentParameters();
    ASSERT_FALSE (sent.empty());
    for (int p : sent)
        EXPECT_EQ (p, 36);

    EXPECT_EQ (bank.getCurrentByte (36), 40);
    EXPECT_EQ (page.controls[36]->displayedValue, 30);

    // The plateau diagonally: decay and sustain, each an edit of its own.
    page.refreshFromEditBuffer();
    // Halfway between points 2 and 3, which handleAt must report as handle 1.
    const auto plateau = ((amp.getPoint (2) + amp.getPoint (3)) * 0.5f).toInt();
    ASSERT_EQ (amp.handleAt (plateau.x, plateau.y), 1);
    mouse::move (amp, plateau);
    mouse::press (amp, plateau);
    // 15 right and 15 up raise decay and sustain by 10 each, so parameters 37 and 38 are sent, in
    // that order.
    mouse::dragTo (amp, plateau + juce::Point<int> (15, -15));
    pumpMessages (20);
    mouse::release (amp, plateau + juce::Point<int> (15, -15));

    EXPECT_EQ (takeSentParameters(), (std::vector<int> { 37, 38 }));
    EXPECT_EQ (bank.getCurrentByte (37), 40);
    EXPECT_EQ (bank.getCurrentByte (38), 40);
}

TEST_F (EditorPageFixture, ValuesReachTheirControlsAndTheEnvelopeStages)
{
    // Parameter 67 is stage 2 of the third graph, so the control and the graph both take 90.
    page.setControlValue (page.controls[67], 90);
    EXPECT_EQ (page.controls[67]->displayedValue, 90);
    EXPECT_EQ (page.envelopes[2]->stageValues[2], 90.0f);

    const float before[3] = { page.envelopes[0]->stageValues[0], page.envelopes[1]->stageValues[0], page.envelopes[2]->stageValues[0] };
    // Parameter 32 is no envelope stage, so no graph's stage 0 may move.
    page.setControlValue (page.controls[32], 77);
    EXPECT_EQ (page.controls[32]->displayedValue, 77);

    for (int e = 0; e < 3; ++e)
        EXPECT_EQ (page.envelopes[e]->stageValues[0], before[e]);

    // Out of the control's range: the control clamps, the graph takes it as it is.
    page.setControlValue (page.controls[28], 200);
    EXPECT_EQ (page.controls[28]->displayedValue, 127);
    EXPECT_EQ (page.envelopes[0]->stageValues[0], 200.0f);

    page.setControlValue (nullptr, 5);   // ignored
}

// Every row's byte is set to 0 except parameter 95, which gets 30; each control must then show its
// row minimum with the same, never empty, text ParDes::valueText gives.
TEST_F (EditorPageFixture, RefreshShowsEveryByteOfTheEditBufferWithItsText)
{
    auto& bank = processor->getHostPresetBank();

    for (const auto& row : EditorControlTable::rows)
        bank.setCurrentByte (row.param, row.param == 95 ? 30 : 0);

    bank.setCurrentByte (0, 0);
    page.refreshFromEditBuffer();

    for (const auto& row : EditorControlTable::rows)
    {
        auto* control = page.controls[row.param];
        EXPECT_EQ (control->displayedValue, row.min) << row.param;
        EXPECT_EQ (control->getValueText(), ParDes::valueText (row.type, row.min)) << row.param;
        EXPECT_FALSE (control->getValueText().isEmpty()) << row.param;
    }

    for (int e = 0; e < 3; ++e)
        for (int stage = 0; stage < 4; ++stage)
            EXPECT_EQ (page.envelopes[e]->stageValues[stage], 0.0f);
}

// While hidden, three rounds of values on parameters 20 and 29 ask for no repaint; showing again
// asks for exactly three, one each for both controls and the first graph, whose stage parameter 29
// is.
TEST_F (EditorPageFixture, ControlsOfAHiddenPageRepaintOnceWhenShownAgain)
{
    const auto log = RepaintRecorder::attachTo (host);
    page.setControlsShowing (false);
    log->clear();

    for (int v : { 3, 4, 5 })
    {
        page.setControlValue (page.controls[20], v);
        page.setControlValue (page.controls[29], v);
    }

    EXPECT_EQ (log->requests, 0);

    page.setControlsShowing (true);
    juce::RectangleList<int> expected (page.controls[20]->getBounds());
    expected.add (page.controls[29]->getBounds());
    expected.add (page.envelopes[0]->getBounds());
    EXPECT_EQ (log->requests, 3);
    EXPECT_EQ (log->areas.getBounds(), expected.getBounds());

    host.setCachedComponentImage (nullptr);
}
