/*
 * Tests one parameter control alone in a desktop host: how shown values map to knob frames and are
 * clamped, and which NRPN edits each mouse gesture sends. Each test first calls setUp to lay the
 * control out, show its starting value and reset the NRPN cache. It then drives the control
 * through mouse, wheel or scripted menu. takeEdits decodes the processor's MIDI log into
 * (parameter number, value) pairs and clears the log, so each check sees only the gesture just
 * made. Listener calls, menu contents and repaint requests are recorded separately.
 */
#include "pages/PageTestSupport.h"
#include "support/RepaintRecorder.h"
#include "support/ScriptedMenuRunner.h"
#include "pages/QelCont.h"
#include "synth/ParDes.h"

using namespace page_test;

// The parameter control on its own, in a window, driven through the window's
// peer: what it shows, and what it sends to the synthesizer for each gesture.
namespace
{
    // Reads NRPN edits from what was sent, as a receiver does: controller 38
    // completes an edit with the last number and value bytes, which stay from
    // one read to the next (the sender leaves out what the receiver knows).
    struct NrpnReader
    {
        // Scans the messages in order and emits one pair per controller 38. The number is
        // 99·128+98 and the value is 6·128+38; for example 99=0, 98=10, 6=0, 38=1 reads as the
        // edit (10, 1).
        std::vector<std::pair<int, int>> read (const std::vector<juce::MidiMessage>& sent)
        {
            std::vector<std::pair<int, int>> edits;

            for (const auto& m : sent)
            {
                if (! m.isController())
                    continue;

                switch (m.getControllerNumber())
                {
                    case 99: msb = m.getControllerValue(); break;
                    case 98: lsb = m.getControllerValue(); break;
                    case 6:  valueMsb = m.getControllerValue(); break;
                    // Only 38 produces an edit. When the sender omits 99, 98 or 6 because they did
                    // not change, the bytes kept from earlier messages or earlier reads fill in.
                    case 38: edits.push_back ({ msb * 128 + lsb, valueMsb * 128 + m.getControllerValue() }); break;
                    default: break;
                }
            }

            return edits;
        }

        // All three start at 0, so an edit whose high bytes were never sent reads as if they were
        // zero.
        int msb = 0, lsb = 0, valueMsb = 0;
    };

    struct ParameterControlFixture : ::testing::Test
    {
        ParameterControlFixture()
        {
            state().selectOutputPort (1);
            host.addAndMakeVisible (control);
        }

        ~ParameterControlFixture() override
        {
            // The tests' ScriptedMenuRunner is a local of the test body and is gone before the
            // fixture is destroyed. Unregistering it here keeps the state from holding a pointer
            // to it.
            state().setMenuRunner (nullptr);
        }

        MidiCntrState& state() const   { return processor->getState(); }

        // Sets the control up from the row of parameter p at the top left of the window.
        void setUp (int p, const char* name, int w, int h, int min, int max, int style, int type, float scale = 1.0f)
        {
            control.setup (p, name, 10, 26, w, h, min, max, style, type);
            control.setOpaqueBackground();
            control.setScale (scale);
            control.setTopLeftPosition (10, 10);
            // Starts every case from the range's low end with its text, so earlier cases leave no
            // shown value behind.
            show (min);
            state().resetNrpnCache();   // each case's first edit goes out whole
        }

        // What the page does when a value comes back.
        void show (int value)
        {
            // setDisplayedValue drops a value equal to the one already shown, text and all.
            // Invalidating first makes sure every show takes effect.
            control.invalidateValue();
            control.setDisplayedValue (value, ParDes::valueText (control.displayType, value));
        }

        std::vector<std::pair<int, int>> takeEdits()
        {
            // The reader keeps its bytes across calls, so an edit in a later batch that sends only
            // controller 38 still decodes against the earlier number.
            auto edits = reader.read (processor.midiLog->copy());
            processor.midiLog->clear();
            return edits;
        }

        // Declared before control, which takes *processor when it is built. Members are destroyed
        // in reverse order, so the processor outlives the control.
        TestProcessor processor;
        NrpnReader reader;
        DesktopHost host { 420, 220 };
        QelCont control { *processor };
    };

    struct ListenerRecord : QelContListener
    {
        void qelContEvent (int code, int paramIndex, int section) override
        {
            // Each call is tagged with the listener's own number, so a test can check the order in
            // which listeners were told.
            calls.push_back ({ name, code, paramIndex, section });
        }

        struct Call { int who, code, paramIndex, section; };
        int name = 0;
        // A reference to a vector the test owns, shared by several records. That vector must
        // outlive them.
        std::vector<Call>& calls;

        ListenerRecord (int n, std::vector<Call>& c) : name (n), calls (c) {}
    };
}

// The expected frames fit round((value − min) × 54 / (max − min)). For example, 64 in 0..127 gives
// 27.2, so frame 27; 126 gives 53.6, so 54; 1 in 0..5 gives 10.8, so 11.
TEST (QelContFrames, KnobFrameCoversTheRangeWithFiftyFiveFrames)
{
    struct Case { int min, max, value, frame; };
    const Case cases[] =
    {
        { 0, 127, 0, 0 }, { 0, 127, 64, 27 }, { 0, 127, 127, 54 }, { 0, 127, 1, 0 }, { 0, 127, 126, 54 },
        { 30, 250, 30, 0 }, { 30, 250, 250, 54 }, { 30, 250, 140, 27 },
        { 0, 5, 0, 0 }, { 0, 5, 1, 11 }, { 0, 5, 5, 54 },
        { 0, 254, 127, 27 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QelCont::knobFrameFor (c.value, c.min, c.max), c.frame) << c.min << ".." << c.max << " at " << c.value;
}

TEST (QelContFrames, KnobFrameStaysWithinTheStripsFiftyFiveFrames)
{
    // Values from the synthesizer beyond the range, and a range of nothing.
    EXPECT_EQ (QelCont::knobFrameFor (300, 0, 127), 54);
    // Values outside the range land on the end frames, and the empty range 5..5 gives frame 0.
    EXPECT_EQ (QelCont::knobFrameFor (-40, 0, 127), 0);
    EXPECT_EQ (QelCont::knobFrameFor (255, 30, 250), 54);
    EXPECT_EQ (QelCont::knobFrameFor (7, 5, 5), 0);

    TestProcessor processor;
    QelCont knob (*processor);
    knob.setup (0, "Osc 1 Freq", 20, 42, 65, 64, 0, 120, QelContStyle::knob, 777);

    // With max 120, the values 255 and 121 lie above the range and −1 lies below it. Each must
    // still pick one of the frames 0..54.
    for (int value : { 255, 121, -1 })
    {
        knob.invalidateValue();
        knob.setDisplayedValue (value, "x");
        EXPECT_TRUE (juce::isPositiveAndBelow (knob.getKnobFrame(), 55)) << value;
    }
}

TEST_F (ParameterControlFixture, ShownValueIsClampedAndTheSameValueIsIgnored)
{
    // After setup the control shows 0 with no text: the same value is dropped, text and all.
    control.setup (20, "Frequency", 10, 26, 65, 64, 0, 164, QelContStyle::knob, 222);
    // setup leaves the shown value at 0 with empty text, so a following 0 is treated as the same
    // value and ignored.
    EXPECT_EQ (control.displayedValue, 0);
    control.setDisplayedValue (0, "0");
    EXPECT_EQ (control.getValueText(), "");

    control.invalidateValue();
    EXPECT_EQ (control.displayedValue, -1);
    control.setDisplayedValue (0, "0");
    EXPECT_EQ (control.getValueText(), "0");

    // The number is clamped to 164, but the text is shown as given.
    control.setDisplayedValue (500, "500");
    EXPECT_EQ (control.displayedValue, 164);
    EXPECT_EQ (control.getValueText(), "500");
    EXPECT_EQ (control.getKnobFrame(), 54);

    control.setDisplayedValue (-3, "-3");
    EXPECT_EQ (control.displayedValue, 0);

    // A control never set up holds 0.
    QelCont bare (*processor);
    bare.setDisplayedValue (77, "77");
    EXPECT_EQ (bare.displayedValue, 0);
}

TEST_F (ParameterControlFixture, KnobDragStepsOnePerPixelOrOnePerFifteenPixelsForSmallRanges)
{
    struct Case { const char* what; int p, max, start, dx, dy, expected; };
    const Case cases[] =
    {
        { "10 up",                    21, 127, 64, 0,   -10, 74 },
        { "10 right",                 21, 127, 64, 10,  0,   74 },
        { "10 right and 10 down",     21, 127, 64, 10,  10,  -1 },
        { "past the top",             21, 127, 120, 0,  -30, 127 },
        { "Osc Slop, 14 up",          14, 5,   2,  0,   -14, -1 },
        { "Osc Slop, 15 up",          14, 5,   2,  0,   -15, 3 },
        { "Osc Slop, 30 left",        14, 5,   2,  -30, 0,   0 },
    };

    // Vertical and horizontal movement add up: up and right each count as +1 per pixel. So 10
    // right plus 10 down cancels out and sends nothing. With max 5 a step takes 15 pixels: 14 up
    // sends nothing, 15 up sends 2+1=3, and 30 left sends 2−2=0. Starting at 120, 30 up is clamped
    // to 127.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setUp (c.p, "Knob", 65, 64, 0, c.max, QelContStyle::knob, 222);
        show (c.start);
        // Discards whatever setUp and show sent, so only the drag's edits are checked.
        takeEdits();

        const juce::Point<int> from (32, 20);
        mouse::drag (control, from, from + juce::Point<int> (c.dx, c.dy), 6);

        const auto edits = takeEdits();

        if (c.expected < 0)
        {
            EXPECT_TRUE (edits.empty());
        }
        else
        {
            ASSERT_FALSE (edits.empty());
            // The expected number comes from the state's table, because a parameter index need not
            // equal its NRPN number.
            EXPECT_EQ (edits.back().first, state().nrpnNumbers[(size_t) c.p]);
            EXPECT_EQ (edits.back().second, c.expected);
        }

        // The control waits for the value to come back.
        EXPECT_EQ (control.displayedValue, c.start);
        EXPECT_FALSE (control.isDragging());
    }
}

TEST_F (ParameterControlFixture, SwitchesToggleOnlyInsideTheirHitBands)
{
    struct Case { const char* what; int style, w, h; float scale; int x; bool toggles; };
    const Case cases[] =
    {
        { "small, x 24",          QelContStyle::smallSwitch,   105, 20, 1.0f, 24, true },
        { "small, x 25",          QelContStyle::smallSwitch,   105, 20, 1.0f, 25, false },
        { "small at 1.5, x 37",   QelContStyle::smallSwitch,   105, 20, 1.5f, 37, true },
        { "small at 1.5, x 38",   QelContStyle::smallSwitch,   105, 20, 1.5f, 38, false },
        { "centred, x 22",        QelContStyle::centredSwitch, 65,  32, 1.0f, 22, false },
        { "centred, x 23",        QelContStyle::centredSwitch, 65,  32, 1.0f, 23, true },
        { "centred, x 41",        QelContStyle::centredSwitch, 65,  32, 1.0f, 41, true },
        { "centred, x 42",        QelContStyle::centredSwitch, 65,  32, 1.0f, 42, false },
        { "centred at 1.5, x 62", QelContStyle::centredSwitch, 65,  32, 1.5f, 62, true },
        { "centred at 1.5, x 63", QelContStyle::centredSwitch, 65,  32, 1.5f, 63, false },
    };

    // The hit bands scale with the control. A small switch toggles up to x 24 at scale 1, and at
    // scale 1.5 at 37 but not at 38. A centred switch 65 wide toggles from 23 to 41, and at scale
    // 1.5 at 62 but not at 63.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setUp (12, "Sync Osc 2->1", c.w, c.h, 0, 1, c.style, 333, c.scale);
        takeEdits();

        mouse::click (control, { c.x, 5 });
        const auto edits = takeEdits();

        // A click inside the band sends exactly one edit, and a click outside sends none.
        EXPECT_EQ (edits.size(), c.toggles ? 1u : 0u);
        if (c.toggles)
            EXPECT_EQ (edits[0], std::make_pair (10, 1));   // parameter 12 travels as NRPN 10

        // Shown 1, a click sends 0.
        if (c.toggles)
        {
            show (1);
            mouse::click (control, { c.x, 5 });
            EXPECT_EQ (takeEdits(), (std::vector<std::pair<int, int>> { { 10, 0 } }));
        }
    }
}

TEST_F (ParameterControlFixture, WheelStepsByOneWithinTheRange)
{
    struct Case { const char* what; int style, max, start; float delta; int expected; };
    const Case cases[] =
    {
        { "list up",          QelContStyle::valueList,   3, 1, 1.0f,  2 },
        { "list down",        QelContStyle::valueList,   3, 1, -1.0f, 0 },
        { "list at the top",  QelContStyle::valueList,   3, 3, 1.0f,  -1 },
        { "switch at 1, up",  QelContStyle::smallSwitch, 1, 1, 1.0f,  -1 },
        { "switch at 1, down", QelContStyle::smallSwitch, 1, 1, -1.0f, 0 },
        { "knob up",          QelContStyle::knob,        127, 0, 0.5f, 1 },
    };

    // Each notch moves one step, whatever its size: 0.5 still sends +1. A notch past either end of
    // the range sends nothing, as with 3 on a list of max 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Parameter 13 goes out as NRPN 11, which the expected edits use.
        setUp (13, "Glide Mode", 98, 32, 0, c.max, c.style, 11);
        show (c.start);
        takeEdits();

        wheel (control, { 20, 8 }, c.delta);
        const auto edits = takeEdits();

        if (c.expected < 0)
            EXPECT_TRUE (edits.empty());
        else
            EXPECT_EQ (edits, (std::vector<std::pair<int, int>> { { 11, c.expected } }));
    }
}

TEST_F (ParameterControlFixture, ValueMenuListsTheTextsAndSendsTheChoiceWithTheGestureEnded)
{
    struct Case { int p, type, max; int items; const char* firstText; const char* lastText; };
    const Case cases[] =
    {
        { 44, 40,  46,  47,  "OFF",        "Sub Osc 2" },
        { 94, 113, 2,   2,   "NORMAL",     "TOGGLE" },      // value 2 reads "*/*": no item
        { 97, 97,  14,  15,  "Up",         "3 Oct Random" },
        { 105, 105, 199, 200, "OSC1 FREQ", "Name Character 16" },
    };

    ScriptedMenuRunner menus;
    state().setMenuRunner (&menus);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p);
        setUp (c.p, "List", 115, 32, 0, c.max, QelContStyle::valueList, c.type);
        menus.shown.clear();
        takeEdits();

        // Item id 2 stands for value 1, so the edit checked below carries 1.
        menus.answerNext (2);   // the second value
        mouse::click (control, { 30, 9 });
        EXPECT_TRUE (takeEdits().empty());   // nothing before the answer comes
        // The menu's answer arrives only through the message loop, so nothing can be sent until it
        // has been pumped.
        pumpMessages (30);

        ASSERT_EQ (menus.shown.size(), 1u);
        const auto& items = menus.shown[0].items;
        ASSERT_EQ ((int) items.size(), c.items);
        EXPECT_EQ (items.front().id, 1);
        EXPECT_EQ (items.front().text, c.firstText);
        EXPECT_EQ (items.back().text, c.lastText);
        EXPECT_EQ (menus.shown[0].target, &control);

        for (const auto& item : items)
        {
            EXPECT_NE (item.text, "*/*");
            EXPECT_EQ (item.text, ParDes::valueText (c.type, item.id - 1));
        }

        EXPECT_EQ (takeEdits(), (std::vector<std::pair<int, int>> { { state().nrpnNumbers[(size_t) c.p], 1 } }));
        EXPECT_EQ (processor->getHostPresetBank().getCurrentByte (c.p), 1);
        // Once the choice is sent and the preset bank byte is set, no host gesture may stay open
        // for the parameter.
        EXPECT_FALSE (processor->isGestureOpen (c.p));
    }

    // Dismissed: nothing changes.
    menus.answerNext (0);
    mouse::click (control, { 30, 9 });
    pumpMessages (30);
    EXPECT_TRUE (takeEdits().empty());

    // A press in the label area, or a release there, opens no menu.
    menus.shown.clear();
    mouse::click (control, { 30, 20 });
    // The press lands on the value area at y 9 and the release on the label at y 24.
    mouse::drag (control, { 30, 9 }, { 30, 24 }, 2);
    pumpMessages (30);
    EXPECT_TRUE (menus.shown.empty());
}

TEST_F (ParameterControlFixture, RightPressTellsTheListenersLastAddedFirstAndEditsNothing)
{
    setUp (28, "Attack", 65, 64, 0, 127, QelContStyle::knob, 222);
    control.section = 0;
    show (40);

    std::vector<ListenerRecord::Call> calls;
    ListenerRecord first (1, calls), second (2, calls);
    control.addListener (&first);
    control.addListener (&second);
    control.addListener (&first);   // once only
    takeEdits();

    mouse::click (control, { 30, 20 }, juce::ModifierKeys::rightButtonModifier);
    mouse::drag (control, { 30, 20 }, { 30, 0 }, 4, juce::ModifierKeys::rightButtonModifier);

    ASSERT_GE (calls.size(), 2u);
    // The listener added last is told first, and the repeated add of first did not register it a
    // second time. A right press sends code 100 with the parameter and section.
    EXPECT_EQ (calls[0].who, 2);
    EXPECT_EQ (calls[1].who, 1);
    EXPECT_EQ (calls[0].code, 100);
    EXPECT_EQ (calls[0].paramIndex, 28);
    EXPECT_EQ (calls[0].section, 0);
    // Neither the right click nor the right drag sends any edit.
    EXPECT_TRUE (takeEdits().empty());
}

TEST_F (ParameterControlFixture, HiddenControlRepaintsOnceWhenShownAgain)
{
    setUp (20, "Frequency", 65, 64, 0, 164, QelContStyle::knob, 222);
    const auto log = RepaintRecorder::attachTo (host);

    control.setShowing (false);
    log->clear();

    for (int v : { 10, 20, 30 })
        control.setDisplayedValue (v, juce::String (v));

    // While hidden, value changes request no repaint but mark the control dirty.
    EXPECT_EQ (log->requests, 0);
    EXPECT_TRUE (control.isDirty());

    control.setShowing (true);
    // Showing it again repaints exactly the control's bounds once and clears dirty. A second show
    // with nothing pending adds no request.
    EXPECT_EQ (log->requests, 1);
    EXPECT_FALSE (control.isDirty());
    EXPECT_EQ (log->areas.getBounds(), control.getBounds());

    control.setShowing (true);
    EXPECT_EQ (log->requests, 1);

    host.setCachedComponentImage (nullptr);
}
