#include <gtest/gtest.h>
#include "synth/MidiTestSupport.h"
#include "support/GuiHost.h"
#include "support/RepaintRecorder.h"
#include "support/ScriptedMenuRunner.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "pages/SeqPanel.h"
#include "synth/RavlexAudioProcessor.h"
#include <functional>
#include <mutex>

using namespace testing_support;
using namespace midi_test;

// The sequencer page in the editor, on the simulated synthesizer, worked with
// the mouse through the window's peer as a person would: the step buttons,
// slider and pen drags, the wheel, quantize, the "Draw Mode" menu, "Edit",
// the thumbnails and "OK", and steps changed on the synthesizer.
namespace
{
    constexpr int longWait = 20000;

    // Gestures the host hears.
    struct GestureListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.push_back ({ index, true });
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.push_back ({ index, false });
        }

        std::vector<std::pair<int, bool>> take()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            auto taken = events;
            events.clear();
            return taken;
        }

        std::mutex mutex;
        std::vector<std::pair<int, bool>> events;
    };

    // Parameter edits as the synthesizer applies them from a stream of
    // controllers: the number from 99 and 98, the value on 38. The selection
    // carries over from one piece of the stream to the next, as in the synthesizer.
    struct NrpnReader
    {
        std::vector<std::pair<int, int>> read (const Messages& sent)
        {
            std::vector<std::pair<int, int>> edits;

            for (const auto& m : sent)
            {
                if (m.size() != 3 || (m[0] & 0xf0) != 0xb0)
                    continue;

                switch (m[1])
                {
                    case 99: numberMsb = m[2]; break;
                    case 98: numberLsb = m[2]; break;
                    case 6:  valueMsb = m[2]; break;
                    case 38: edits.push_back ({ numberMsb * 128 + numberLsb, valueMsb * 128 + m[2] }); break;
                    default: break;
                }
            }

            return edits;
        }

        int numberMsb = 0, numberLsb = 0, valueMsb = 0;
    };

    struct SequencerFixture : ::testing::Test
    {
        SequencerFixture()
        {
            midi_test::clearSettingsFolder();
            plugInSynth (backend);
            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            processor->addListener (&gestures);
            state().selectInputPort (2);
            state().selectOutputPort (2);
            state().setMenuRunner (&menus);

            {
                EditorWindow first (*processor);   // later editors open without the about panel
            }

            window = std::make_unique<EditorWindow> (*processor);
            main().setPage (MainComp::sequencerPageCode);
            pumpMessages (50);
            synth.waitUntilIdle();
            pumpMessages (50);
            takeSent();
            gestures.take();
        }

        ~SequencerFixture() override
        {
            window.reset();
            state().setMenuRunner (nullptr);
            processor->removeListener (&gestures);
            processor.reset();
            midi_test::clearSettingsFolder();
        }

        MidiCntrState& state() const      { return processor->getState(); }
        MainComp& main() const            { return window->mainComp(); }
        SeqPanel& page() const            { return *main().getSequencerPage(); }
        SeqClass& track (int t) const     { return *page().getTrack (t); }

        static int parameterOf (int t, int step)   { return 120 + 16 * t + step; }

        // What was sent since the last call (read for the NRPN selection on the way).
        Messages takeSent()
        {
            auto sent = backend.sentMessages (synthOutId);
            backend.clearOutputLog (synthOutId);
            lastApplied = nrpnReader.read (sent);
            return sent;
        }

        // What the synthesizer applied since the last call, once it is idle.
        std::vector<std::pair<int, int>> takeApplied()
        {
            synth.waitUntilIdle();
            takeSent();
            return lastApplied;
        }

        // A step changed on the synthesizer's front panel reaches the track;
        // then its host gesture closes.
        void incoming (int t, int step, int value)
        {
            synth.frontPanelEdit (parameterOf (t, step), value);
            ASSERT_TRUE (pumpUntil ([&] { return track (t).getStep (step) == value; }, longWait));
            ASSERT_TRUE (pumpUntil ([&] { return ! processor->isGestureOpen (parameterOf (t, step)); }, longWait));
            gestures.take();
        }

        // Waits until the value that the track sent comes back to it.
        void settle (int t, int step, int value)
        {
            ASSERT_TRUE (pumpUntil ([&] { return track (t).getStep (step) == value; }, longWait)) << value;
        }

        // A point of step `step` whose height draws `value` (below the strip).
        static juce::Point<int> pointFor (SeqClass& t, int step, int value)
        {
            const int x = step * t.getStepWidth() + t.getStepWidth() / 2;

            for (int y = 0; y < t.getHeight(); ++y)
                if (juce::jlimit (0, 125, (int) (125.0f - ((float) y / t.getVerticalFactor() - 23.0f))) == value)
                    return { x, y };

            ADD_FAILURE() << "no height draws " << value;
            return { x, t.getHeight() / 2 };
        }

        static juce::Point<int> buttonOf (SeqClass& t, int step)
        {
            return { step * t.getStepWidth() + t.getStepWidth() / 2, (int) (7.0f * t.getVerticalFactor()) };
        }

        void wheel (SeqClass& t, int step, float deltaY)
        {
            const juce::Point<int> at (step * t.getStepWidth() + t.getStepWidth() / 2, t.getHeight() / 2);
            mouse::move (t, at);

            auto* peer = t.getPeer();
            juce::MouseWheelDetails details;
            details.deltaX = 0.0f;
            details.deltaY = deltaY;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                    peer->getComponent().getLocalPoint (&t, at.toFloat()),
                                    juce::Time::currentTimeMillis(), details);
        }

        // Chooses an item of the "Draw Mode" menu.
        void chooseDrawMode (int item)
        {
            const auto before = menus.shown.size();
            menus.answerNext (item);
            mouse::click (*page().drawModeButton, { 10, 5 });
            ASSERT_TRUE (pumpUntil ([&] { return menus.shown.size() > before; }, 3000));
            pumpMessages (30);
        }

        SynthDevices backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        ScriptedMenuRunner menus;
        GestureListener gestures;
        NrpnReader nrpnReader;
        std::vector<std::pair<int, int>> lastApplied;
        std::unique_ptr<RavlexAudioProcessor> processor;
        std::unique_ptr<EditorWindow> window;
    };

    using Edits = std::vector<std::pair<int, int>>;
}

//==============================================================================
TEST_F (SequencerFixture, StepButtonCyclesValueRstAndOffWithExactBytesAndClosedGestures)
{
    auto& t = track (0);
    incoming (0, 5, 60);
    takeSent();

    struct Press { int sent; Messages bytes; };
    const Press presses[] =
    {
        { 126, nrpn (1, 125, 126) },                 // the whole sequence the first time
        { 127, { bytes ({ 0xb0, 38, 127 }) } },      // same number, same high byte: only the low byte
        { 60,  { bytes ({ 0xb0, 38, 60 }) } },       // back to the value it had
    };

    for (const auto& p : presses)
    {
        mouse::click (t, buttonOf (t, 5));
        settle (0, 5, p.sent);
        synth.waitUntilIdle();

        EXPECT_EQ (takeSent(), p.bytes) << p.sent;
        EXPECT_EQ (synth.editByte (125), p.sent);
        EXPECT_EQ (processor->getHostPresetBank().getCurrentByte (125), p.sent);

        // The gesture begins and ends with the press.
        const std::vector<std::pair<int, bool>> expected { { 125, true }, { 125, false } };
        EXPECT_EQ (gestures.take(), expected) << p.sent;
        EXPECT_FALSE (processor->isGestureOpen (125));
    }
}

TEST_F (SequencerFixture, APressBelowTheStripReleasedWithoutMovingSendsNothing)
{
    auto& t = track (1);
    mouse::click (t, pointFor (t, 4, 90));
    pumpMessages (50);

    EXPECT_TRUE (takeApplied().empty());
    EXPECT_EQ (t.currentStep, 4);
}

TEST_F (SequencerFixture, SliderSweepAcrossTheTrackSendsOnlyThePressedStep)
{
    auto& t = track (1);
    const auto before = synth.editBuffer();

    // Pressed on step 3, swept to the right end and up.
    mouse::drag (t, pointFor (t, 3, 40), pointFor (t, 15, 100), 40);
    settle (1, 3, 100);

    const auto applied = takeApplied();
    ASSERT_FALSE (applied.empty());

    for (const auto& edit : applied)
        EXPECT_EQ (edit.first, parameterOf (1, 3));

    EXPECT_EQ (applied.back().second, 100);

    auto after = synth.editBuffer();
    EXPECT_EQ (after[(size_t) parameterOf (1, 3)], 100);
    after[(size_t) parameterOf (1, 3)] = before[(size_t) parameterOf (1, 3)];
    EXPECT_EQ (after, before);

    // The drag left the gesture open; it closes by itself.
    EXPECT_TRUE (processor->isGestureOpen (parameterOf (1, 3)));
    EXPECT_TRUE (pumpUntil ([&] { return ! processor->isGestureOpen (parameterOf (1, 3)); }, 3000));
}

TEST_F (SequencerFixture, PenSweepSendsEveryCrossedStep)
{
    chooseDrawMode (SeqPanel::penItem);
    auto& t = track (2);

    mouse::drag (t, pointFor (t, 0, 80), pointFor (t, 15, 80), 64);

    for (int s = 0; s < 16; ++s)
        settle (2, s, 80);

    const auto applied = takeApplied();
    std::vector<int> stepsSent;

    for (const auto& edit : applied)
    {
        EXPECT_EQ (edit.second, 80);

        if (stepsSent.empty() || stepsSent.back() != edit.first)
            stepsSent.push_back (edit.first);
    }

    // Each step once, left to right.
    std::vector<int> expected;

    for (int s = 0; s < 16; ++s)
        expected.push_back (parameterOf (2, s));

    EXPECT_EQ (stepsSent, expected);

    for (int s = 0; s < 16; ++s)
        EXPECT_EQ (synth.editByte (parameterOf (2, s)), 80) << s;
}

// Quantizing lowers odd note values by one, moves the wheel by two, and lets
// the wheel and the step button send "RST" and "OFF" as they are: a
// quantizing step still reaches "OFF".
TEST_F (SequencerFixture, QuantizeLetsTheWheelAndTheButtonReachOff)
{
    chooseDrawMode (SeqPanel::quantizeItem);
    ASSERT_TRUE (track (0).quantize);
    auto& t = track (0);

    // A drag to 61 sends 60.
    mouse::drag (t, pointFor (t, 0, 50), pointFor (t, 0, 61), 6);
    settle (0, 0, 60);
    auto applied = takeApplied();
    ASSERT_FALSE (applied.empty());
    EXPECT_EQ (applied.back(), std::make_pair (120, 60));

    for (const auto& edit : applied)
        EXPECT_EQ (edit.second % 2, 0) << edit.second;

    struct Turn { int start; float delta; int expected; };
    const Turn turns[] =
    {
        { 60,  1.0f, 62 },
        { 62, -1.0f, 60 },
        { 124, 1.0f, 126 },
        { 125, 1.0f, 127 },    // "OFF", not 126
        { 127, -1.0f, 124 },   // 125 lowered to a semitone
        { 1,   -1.0f, 1 },     // would go below 0: nothing
        { 126, 1.0f, 126 },    // would go above 127: nothing
    };

    for (const auto& turn : turns)
    {
        incoming (0, 3, turn.start);
        takeSent();

        wheel (t, 3, turn.delta);
        pumpMessages (30);
        EXPECT_EQ (t.getStep (3), turn.expected) << turn.start;
        settle (0, 3, turn.expected);

        const auto sent = takeApplied();

        if (turn.expected == turn.start)
            EXPECT_TRUE (sent.empty()) << turn.start;
        else
            EXPECT_EQ (sent, (Edits { { 123, turn.expected } })) << turn.start;
    }

    // The button: a value, "RST", "OFF" and back, quantized on the way back.
    incoming (0, 6, 71);
    takeSent();

    for (int expected : { 126, 127, 70 })
    {
        mouse::click (t, buttonOf (t, 6));
        settle (0, 6, expected);
        EXPECT_EQ (takeApplied(), (Edits { { 126, expected } }));
    }
}

// A drag starts afresh at every press, so a value that the step held before
// a change made another way is still sent.
TEST_F (SequencerFixture, DragSendsAValueTheStepHeldBeforeAnotherChange)
{
    auto& t = track (3);
    const int step = 2, parameter = parameterOf (3, step);

    struct Change { const char* what; std::function<void()> make; int shown; };
    const Change changes[] =
    {
        { "synthesizer", [&] { incoming (3, step, 30); }, 30 },
        { "wheel", [&] { wheel (t, step, -1.0f); }, 79 },
        { "button", [&] { mouse::click (t, buttonOf (t, step)); }, 126 },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);

        // Pressed at 60, dragged straight to 80.
        mouse::drag (t, pointFor (t, step, 60), pointFor (t, step, 80), 1);
        settle (3, step, 80);
        takeApplied();

        change.make();
        settle (3, step, change.shown);
        ASSERT_TRUE (pumpUntil ([&] { return ! processor->isGestureOpen (parameter); }, 3000));
        takeApplied();

        // The same drag again sends 80.
        mouse::drag (t, pointFor (t, step, 60), pointFor (t, step, 80), 1);
        settle (3, step, 80);
        const auto applied = takeApplied();
        ASSERT_FALSE (applied.empty());
        EXPECT_EQ (applied.back(), std::make_pair (parameter, 80));
        EXPECT_EQ (synth.editByte (parameter), 80);
    }
}

TEST_F (SequencerFixture, DrawModeMenuTicksFollowTrackOneAndSetsAllFourTracks)
{
    struct Choice { int item; int penMode; bool quantize; };
    const Choice choices[] =
    {
        { SeqPanel::penItem,      1, false },
        { SeqPanel::quantizeItem, 1, true },
        { 0,                      1, true },    // dismissed: nothing changes
        { SeqPanel::slidersItem,  0, true },
        { SeqPanel::quantizeItem, 0, false },
    };

    for (const auto& c : choices)
    {
        const int penBefore = track (0).penMode;
        const bool quantizeBefore = track (0).quantize;

        chooseDrawMode (c.item);

        const auto& shown = menus.shown.back();
        EXPECT_EQ (shown.target, page().drawModeButton.get());
        ASSERT_EQ (shown.items.size(), 4u);
        EXPECT_EQ (shown.items[0].id, 1);
        EXPECT_EQ (shown.items[0].text, "Sliders");
        EXPECT_EQ (shown.items[0].ticked, penBefore == 0);
        EXPECT_EQ (shown.items[1].id, 2);
        EXPECT_EQ (shown.items[1].text, "Pen");
        EXPECT_EQ (shown.items[1].ticked, penBefore == 1);
        EXPECT_TRUE (shown.items[2].isSeparator);
        EXPECT_EQ (shown.items[3].id, 3);
        EXPECT_EQ (shown.items[3].text, "Quantize");
        EXPECT_EQ (shown.items[3].ticked, quantizeBefore);

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (track (k).penMode, c.penMode) << k;
            EXPECT_EQ (track (k).quantize, c.quantize) << k;
        }
    }

    // Only track 1 decides the ticks and the new quantize state.
    track (2).quantize = true;
    chooseDrawMode (SeqPanel::quantizeItem);
    EXPECT_FALSE (menus.shown.back().items[3].ticked);

    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (track (k).quantize) << k;

    // Pen mode draws on every track.
    chooseDrawMode (SeqPanel::quantizeItem);
    chooseDrawMode (SeqPanel::penItem);

    for (int k = 0; k < 4; ++k)
    {
        auto& t = track (k);
        mouse::drag (t, pointFor (t, 8, 33), pointFor (t, 11, 33), 24);

        for (int s = 8; s <= 11; ++s)
            settle (k, s, 33);
    }
}

TEST_F (SequencerFixture, AStepChangedOnTheSynthesizerMovesItsBar)
{
    auto& t = track (1);
    const auto column = t.columnBounds (14).withTrimmedTop (16);
    const auto before = snapshotOf (t);

    incoming (1, 14, 100);

    const auto after = snapshotOf (t);
    const auto labelFill = juce::Colour (0xff133254);
    const int labelTop = 142 - 100;

    EXPECT_EQ (after.getPixelAt (column.getX() + 3, labelTop + 6), labelFill);
    EXPECT_NE (before.getPixelAt (column.getX() + 3, labelTop + 6), labelFill);
    EXPECT_EQ (processor->getHostPresetBank().getCurrentByte (150), 100);
}

// A step value that comes back asks for its own column to be repainted and
// nothing else of the window, at both layouts of the track.
TEST_F (SequencerFixture, AnIncomingStepRepaintsOnlyItsColumnInTheWindow)
{
    auto& editor = window->editor();
    const auto log = RepaintRecorder::attachTo (editor);

    auto check = [&] (int t, int step, int value)
    {
        SCOPED_TRACE (juce::String (t) + "/" + juce::String (step));
        auto& tr = track (t);
        const auto column = editor.getLocalArea (&tr, tr.columnBounds (step));

        log->clear();
        state().postMessage (MidiStateCode::parameterChanged, 0, parameterOf (t, step), value);
        pumpMessages (20);

        EXPECT_EQ (tr.getStep (step), value);
        EXPECT_FALSE (log->wholeComponent);
        ASSERT_FALSE (log->areas.isEmpty());

        for (const auto& area : log->areas)
            EXPECT_TRUE (column.contains (area)) << area.toString() << " outside " << column.toString();

        // The same value again repaints nothing.
        log->clear();
        state().postMessage (MidiStateCode::parameterChanged, 0, parameterOf (t, step), value);
        pumpMessages (20);
        EXPECT_TRUE (log->areas.isEmpty());
    };

    check (1, 14, 100);
    check (3, 0, 127);

    // Shown alone, the track's columns are wider.
    page().showSingleTrack (2);
    pumpMessages (20);
    check (2, 7, 33);
    check (0, 15, 126);   // a thumbnail

    editor.setCachedComponentImage (nullptr);
}

namespace
{
    juce::Rectangle<int> scaled (int x, int y, int w, int h, float s)
    {
        return { (int) ((float) x * s), (int) ((float) y * s), (int) ((float) w * s), (int) ((float) h * s) };
    }

    // The mirrors' all-tracks places, in the page's order: destinations 1 to 4,
    // tempo, clock divide, trigger, on/off (x, y of the top edge, w, h).
    const int mirrorPlaces[8][4] =
    {
        { 15, 40, 102, 32 }, { 15, 208, 102, 32 }, { 15, 374, 102, 32 }, { 15, 534, 102, 32 },
        { 785, 17, 65, 64 }, { 665, 116, 110, 32 }, { 665, 76, 110, 32 }, { 665, 52, 110, 16 },
    };
}

TEST_F (SequencerFixture, EditAThumbnailAndOkSwitchLayoutsAtBothScales)
{
    // The sequencer switched on, so that its LED shows through the renames.
    synth.frontPanelEdit (100, 1);
    ASSERT_TRUE (pumpUntil ([&] { return page().getMirror (100)->displayedValue == 1; }, longWait));

    struct Size { int w, h; };

    for (const auto& size : { Size { 1148, 700 }, Size { 574, 350 } })
    {
        const float s = (float) size.w / 1148.0f;
        SCOPED_TRACE (s);
        window->editor().setSize (size.w, size.h);
        pumpMessages (30);

        auto& p = page();
        auto& editor = *main().getEditorPage();
        const int trackY[4] = { 2, 167, 332, 497 };

        auto expectAllTracks = [&]
        {
            EXPECT_FALSE (p.singleTrack);
            EXPECT_TRUE (p.programButton->isVisible());
            EXPECT_FALSE (p.okButton->isVisible());
            EXPECT_EQ (p.programButton->getBounds(), scaled (910, 20, 96, 24, s));
            EXPECT_EQ (p.drawModeButton->getBounds(), scaled (785, 117, 60, 18, s));

            for (int k = 0; k < 4; ++k)
            {
                EXPECT_TRUE (p.editButtons[(size_t) k]->isVisible());
                EXPECT_EQ (p.editButtons[(size_t) k]->getBounds(), scaled (40, 91 + 165 * k, 60, 18, s)) << k;
                EXPECT_EQ (track (k).getBounds(), scaled (123, trackY[k], 522, 155, s)) << k;
                EXPECT_EQ (track (k).sizeMode, 0);
            }

            for (int m = 0; m < 8; ++m)
                EXPECT_EQ (p.mirrorControls[m]->getBounds(),
                           scaled (mirrorPlaces[m][0], mirrorPlaces[m][1], mirrorPlaces[m][2], mirrorPlaces[m][3], s)) << m;

            // The on/off switch has its name back and still shows its value.
            EXPECT_EQ (p.getMirror (100)->getLabel(), "Sequencer");
            EXPECT_EQ (p.getMirror (100)->displayedValue, processor->getHostPresetBank().getCurrentByte (100));

            // The miniature editor page beside the tracks.
            EXPECT_TRUE (editor.isVisible());
            EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> ((int) (680.0f * s), (int) (200.0f * s + 23.0f),
                                                                 (int) (456.0f * s), (int) (264.0f * s)));
        };

        auto expectAlone = [&] (int shown)
        {
            EXPECT_TRUE (p.singleTrack);
            EXPECT_EQ (p.shownTrack, shown);
            EXPECT_FALSE (p.programButton->isVisible());
            EXPECT_TRUE (p.okButton->isVisible());
            EXPECT_EQ (p.okButton->getBounds(), scaled (992, 50, 64, 24, s));
            EXPECT_EQ (p.drawModeButton->getBounds(), scaled (992, 16, 64, 24, s));

            for (int k = 0; k < 4; ++k)
            {
                EXPECT_FALSE (p.editButtons[(size_t) k]->isVisible());

                if (k == shown)
                {
                    EXPECT_EQ (track (k).getBounds(), scaled (88, 100, 976, 522, s));
                    EXPECT_EQ (track (k).sizeMode, 1);
                    EXPECT_EQ (p.mirrorControls[k]->getBounds(), scaled (91, 46, 102, 32, s));
                }
                else
                {
                    EXPECT_EQ (track (k).getBounds(), scaled (220 + 143 * k, 20, 136, 60, s)) << k;
                    EXPECT_EQ (track (k).sizeMode, 2);
                    EXPECT_EQ (p.mirrorControls[k]->getBounds(), scaled (-1500, mirrorPlaces[k][1], 102, 32, s)) << k;
                }
            }

            EXPECT_EQ (p.mirrorControls[4]->getBounds(), scaled (926, 17, 65, 64, s));
            EXPECT_EQ (p.mirrorControls[5]->getBounds(), scaled (806, 9, 110, 32, s));
            EXPECT_EQ (p.mirrorControls[6]->getBounds(), scaled (806, 46, 110, 32, s));
            EXPECT_EQ (p.mirrorControls[7]->getBounds(), scaled (91, 24, 110, 16, s));

            // The page draws the track's caption where the switch's name stood.
            EXPECT_TRUE (p.getMirror (100)->getLabel().isEmpty());
            EXPECT_EQ (p.getMirror (100)->displayedValue, processor->getHostPresetBank().getCurrentByte (100));

            // The editor page is away while one track is shown.
            EXPECT_FALSE (editor.isVisible());
            EXPECT_EQ (editor.getPosition(), juce::Point<int> (-2000, 23));
        };

        expectAllTracks();

        if (size.w == 574)
            EXPECT_EQ (p.editButtons[3]->getBounds(), juce::Rectangle<int> (20, 293, 30, 9));

        // "Edit" of track 3.
        mouse::click (*p.editButtons[2], p.editButtons[2]->getLocalBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&] { return p.singleTrack; }, 3000));
        pumpMessages (20);
        expectAlone (2);

        // The thumbnail of track 1 takes the large box; track 3 goes to its slot.
        mouse::click (track (0), track (0).getLocalBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&] { return p.shownTrack == 0; }, 3000));
        pumpMessages (20);
        expectAlone (0);

        // "OK" brings back all four tracks and the miniature.
        mouse::click (*p.okButton, p.okButton->getLocalBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&] { return editor.isVisible(); }, 3000));
        pumpMessages (20);
        expectAllTracks();
    }
}

//==============================================================================
// The mirrors show a value with their own texts (tracks 2 and 4 name value 47
// after a sequencer's slew), whether it comes as an edit on the synthesizer or
// with the whole edit buffer when an editor opens.
TEST_F (SequencerFixture, MirrorsShowIncomingValuesAndTheEditBufferWithTheirOwnTexts)
{
    struct Case { int parameter, value; const char* text; };
    const Case cases[] =
    {
        { 101, 1,   "Osc 1 Freq" },
        { 102, 47,  "Sequencer 1 Slew" },
        { 103, 12,  "VCA Level" },
        { 104, 47,  "Sequencer 2 Slew" },
        { 95,  132, "132 bpm" },
        { 96,  6,   "16th N" },
        { 99,  4,   "Key Step" },
        { 100, 1,   "ON" },
    };

    auto expectShown = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        auto& p = page();

        for (const auto& c : cases)
        {
            auto* mirror = p.getMirror (c.parameter);
            ASSERT_NE (mirror, nullptr) << c.parameter;
            EXPECT_EQ (mirror->displayedValue, c.value) << c.parameter;
            EXPECT_EQ (mirror->getValueText(), c.text) << c.parameter;

            // The editor page shows the sequencer's own controls with the same value.
            if (c.parameter < 101)
                EXPECT_EQ (main().getEditorPage()->controls[c.parameter]->displayedValue, c.value) << c.parameter;
        }

        // Track 1 plays oscillator 1's pitch: note names; the others numbers.
        EXPECT_TRUE (track (0).showsNoteNames());

        for (int k = 1; k < 4; ++k)
            EXPECT_FALSE (track (k).showsNoteNames()) << k;
    };

    for (const auto& c : cases)
    {
        synth.frontPanelEdit (c.parameter, c.value);
        ASSERT_TRUE (pumpUntil ([&] { return page().getMirror (c.parameter)->getValueText() == c.text; }, longWait))
            << c.parameter;
    }

    expectShown ("edited on the synthesizer");

    // A new editor fills its pages from the edit buffer.
    window.reset();
    window = std::make_unique<EditorWindow> (*processor);
    main().setPage (MainComp::sequencerPageCode);
    pumpMessages (50);
    expectShown ("from the edit buffer");

    // Tracks 1 and 3 offer the modulation destinations only; 2 and 4 also a slew.
    for (int k = 0; k < 4; ++k)
    {
        auto* destination = page().getMirror (101 + k);
        const auto items = ScriptedMenuRunner::itemsOf (destination->makeValueMenu());
        EXPECT_EQ (destination->getMaximum(), k % 2 == 0 ? 46 : 47) << k;
        ASSERT_FALSE (items.empty());
        EXPECT_EQ (items.back().id, (k % 2 == 0 ? 46 : 47) + 1) << k;
    }

    EXPECT_EQ (page().getMirror (102)->getLabel(), "Seq 2 Destination.");
}

// What the user sets on a mirror goes to the synthesizer and comes back to the
// mirror and to the editor page; a destination chooses the track's texts.
TEST_F (SequencerFixture, MirrorEditsReachTheSynthesizerAndComeBackToBothPages)
{
    auto& p = page();

    // The on/off switch, pressed on its LED.
    auto* onOff = p.getMirror (100);
    const int before = onOff->displayedValue;
    mouse::click (*onOff, { 10, onOff->getHeight() / 2 });
    ASSERT_TRUE (pumpUntil ([&] { return onOff->displayedValue == 1 - before; }, longWait));
    EXPECT_EQ (takeApplied().size(), 1u);
    EXPECT_EQ (synth.editByte (100), 1 - before);
    EXPECT_EQ (main().getEditorPage()->controls[100]->displayedValue, 1 - before);

    // Track 2's destination, chosen from its value menu.
    auto* destination = p.getMirror (102);

    struct Choice { int value; const char* text; bool noteNames; };
    const Choice choices[] = { { 1, "Osc 1 Freq", true }, { 47, "Sequencer 1 Slew", false }, { 3, "Osc All Freq", true } };

    for (const auto& c : choices)
    {
        menus.answerNext (c.value + 1);
        mouse::click (*destination, { 20, 5 });
        ASSERT_TRUE (pumpUntil ([&] { return destination->displayedValue == c.value; }, longWait)) << c.value;
        EXPECT_EQ (menus.shown.back().target, destination);
        EXPECT_EQ (takeApplied().size(), 1u);
        EXPECT_EQ (synth.editByte (102), c.value);
        EXPECT_EQ (destination->getValueText(), c.text);
        EXPECT_EQ (track (1).showsNoteNames(), c.noteNames) << c.value;
    }
}
