#include "pages/PageTestSupport.h"
#include "support/RepaintRecorder.h"
#include "pages/EditorControlTable.h"

using namespace page_test;

// The editor page as a person uses it, in the real editor window under the
// test display, with the simulated synthesizer on the MIDI ports: mouse and
// wheel through the window's peer, the synthesizer's own front panel, and
// what the host hears.
namespace
{
    const juce::String synthOut = "virtual:out:1";

    // The byte stream sent to the synthesizer, cut into three-byte channel messages.
    std::vector<std::vector<int>> channelMessages (const std::vector<juce::uint8>& bytes)
    {
        std::vector<std::vector<int>> messages;

        for (size_t i = 0; i + 2 < bytes.size(); i += 3)
            messages.push_back ({ bytes[i], bytes[i + 1], bytes[i + 2] });

        return messages;
    }

    juce::Point<int> wheelSpot (const QelCont& control)
    {
        return { control.getWidth() / 2, 8 };
    }
}

TEST (EditorPageGui, DraggingOsc1FreqSendsItsNrpnAndTheKnobShowsTheNoteAfterTheRoundTrip)
{
    LinkedEditor p;
    auto& knob = *p.page().controls[0];
    ASSERT_EQ (knob.getLabel(), "Osc 1 Freq");

    p.processor->setProgramParameter (0, 24, true, false);
    p.settle();
    ASSERT_EQ (knob.getValueText(), "C4");
    p.backend.clearOutputLog (synthOut);
    p.host.clear();

    // Twelve pixels up, one event a pixel.
    const juce::Point<int> from (32, 20);
    mouse::move (knob, from);
    mouse::press (knob, from);

    for (int dy = 1; dy <= 12; ++dy)
    {
        mouse::dragTo (knob, from - juce::Point<int> (0, dy));
        pumpMessages (5);
    }

    mouse::release (knob, from - juce::Point<int> (0, 12));
    p.settle();

    // NRPN 0 selected once, then each new value; the synthesizer ends on 36.
    const auto sent = channelMessages (p.backend.sentBytes (synthOut));
    ASSERT_GE (sent.size(), 5u);
    EXPECT_EQ (sent[0], (std::vector<int> { 0xb0, 99, 0 }));
    EXPECT_EQ (sent[1], (std::vector<int> { 0xb0, 98, 0 }));
    EXPECT_EQ (sent[2], (std::vector<int> { 0xb0, 6, 0 }));
    EXPECT_EQ (sent[3], (std::vector<int> { 0xb0, 38, 25 }));

    for (size_t i = 4; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i][0], 0xb0);
        EXPECT_EQ (sent[i][1], 38);
    }

    EXPECT_EQ (sent.back(), (std::vector<int> { 0xb0, 38, 36 }));
    EXPECT_EQ (p.synth->editByte (0), 36);

    // The round trip: the knob shows the new note.
    EXPECT_EQ (knob.displayedValue, 36);
    EXPECT_EQ (knob.getValueText(), "C5");
    EXPECT_EQ (p.editByte (0), 36);

    // The host saw the values inside one gesture, which ends about 200 ms after the last edit.
    ASSERT_TRUE (pumpUntil ([&] { return ! p.host.of (0, HostRecorder::Event::gestureEnd).empty(); }, 3000));
    const auto begins = p.host.of (0, HostRecorder::Event::gestureBegin);
    const auto ends = p.host.of (0, HostRecorder::Event::gestureEnd);
    const auto values = p.host.of (0, HostRecorder::Event::value);

    ASSERT_EQ (begins.size(), 1u);
    ASSERT_EQ (ends.size(), 1u);
    ASSERT_FALSE (values.empty());
    EXPECT_NEAR (values.back().newValue, 36.0f / 120.0f, 1.0e-4f);
    EXPECT_LE (begins[0].time, values.front().time);

    const auto holdMs = (int) (ends[0].time - values.back().time);
    EXPECT_GE (holdMs, 190);
    EXPECT_LE (holdMs, 700);   // a loaded machine delays the timer, never shortens it
}

TEST (EditorPageGui, KnobTurnedOnTheSynthesizerMovesTheControlAndTheHostParameter)
{
    LinkedEditor p;
    p.backend.clearOutputLog (synthOut);
    p.host.clear();

    p.synth->frontPanelEdit (0, 60);    // Osc 1 Freq to C7
    p.synth->frontPanelEdit (20, 99);   // filter frequency
    ASSERT_TRUE (pumpUntil ([&] { return p.page().controls[20]->displayedValue == 99; }, 5000));

    EXPECT_EQ (p.page().controls[0]->getValueText(), "C7");
    EXPECT_EQ (p.page().controls[20]->getValueText(), "99");
    EXPECT_EQ (p.editByte (0), 60);

    const auto values = p.host.of (0, HostRecorder::Event::value);
    ASSERT_FALSE (values.empty());
    EXPECT_NEAR (values.back().newValue, 0.5f, 1.0e-4f);
    EXPECT_NEAR (p.processor->getParameter (20), 99.0f / 164.0f, 1.0e-4f);

    // Nothing goes back to the synthesizer.
    p.settle();
    EXPECT_TRUE (p.backend.sentBytes (synthOut).empty());
}

// For every row of the table: a wheel step at the minimum sends exactly one NRPN,
// with the row's number and min + 1; at the maximum it sends nothing.
TEST (EditorPageGui, EveryRowIsWiredToItsParameterThroughTheSimulatedSynthesizer)
{
    LinkedEditor p;
    auto& state = p.state();

    for (const auto& row : EditorControlTable::rows)
    {
        SCOPED_TRACE (juce::String (row.param) + " " + row.name);
        auto& control = *p.page().controls[row.param];

        p.processor->setProgramParameter (row.param, row.min, true, false);
        p.settle (10);
        ASSERT_EQ (control.displayedValue, row.min);

        p.backend.clearOutputLog (synthOut);
        const int applied = p.synth->nrpnsApplied();

        wheel (control, wheelSpot (control), 1.0f);
        p.settle (10);

        const auto sent = channelMessages (p.backend.sentBytes (synthOut));
        const auto completions = std::count_if (sent.begin(), sent.end(), [] (const auto& m) { return m[1] == 38; });
        EXPECT_EQ (completions, 1);
        EXPECT_EQ (p.synth->nrpnsApplied(), applied + 1);
        EXPECT_EQ (p.synth->controllerValue (99) * 128 + p.synth->controllerValue (98), (int) state.nrpnNumbers[(size_t) row.param]);
        EXPECT_EQ (p.synth->editByte (row.param), row.min + 1);
        EXPECT_EQ (control.displayedValue, row.min + 1);

        // At the top of the range a step up sends nothing.
        p.processor->setProgramParameter (row.param, row.max, true, false);
        p.settle (10);
        ASSERT_EQ (control.displayedValue, row.max);
        p.backend.clearOutputLog (synthOut);

        wheel (control, wheelSpot (control), 1.0f);
        p.settle (10);
        EXPECT_TRUE (p.backend.sentBytes (synthOut).empty());
        EXPECT_EQ (control.displayedValue, row.max);
    }
}

TEST (EditorPageGui, IncomingChangeRepaintsOnlyTheControlsThatShowIt)
{
    OpenEditor e;
    auto& editor = e.window->editor();
    const auto log = RepaintRecorder::attachTo (editor);

    const auto boundsInEditor = [&] (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); };

    struct Case { int param, value; bool envelope; };
    const Case cases[] = { { 20, 100, false }, { 13, 2, false }, { 12, 1, false }, { 29, 90, true }, { 67, 5, true }, { 96, 3, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.param);
        log->clear();
        e.post (MidiStateCode::parameterChanged, 0, c.param, c.value);

        juce::RectangleList<int> allowed (boundsInEditor (*e.page().controls[c.param]));

        if (c.envelope)
            allowed.add (boundsInEditor (*e.page().envelopes[c.param < 32 ? 0 : 2]));

        EXPECT_FALSE (log->wholeComponent);
        EXPECT_FALSE (log->areas.isEmpty());

        for (const auto& area : log->areas)
            EXPECT_TRUE (allowed.containsRectangle (area)) << area.toString();

        EXPECT_LT (log->unionPixels(), 1148 * 700 / 20);
    }

    // The same value again repaints nothing.
    log->clear();
    e.post (MidiStateCode::parameterChanged, 0, 20, 100);
    EXPECT_TRUE (log->areas.isEmpty());

    editor.setCachedComponentImage (nullptr);
}
