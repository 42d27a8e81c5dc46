#include "editor/SetupTestSupport.h"
#include "editor/Global_Container.h"
#include "editor/GlbCont.h"
#include "synth/MidiTestSupport.h"
#include "support/NoMidiBackend.h"
#include "support/RepaintRecorder.h"

using namespace setup_test;

// The synthesizer's global settings panel: its twelve controls, their texts,
// their mouse and wheel rules and menus, the NRPN each edit sends, and its
// close box. The panel stands alone in a window here, on a link state whose
// output is the synthesizer's; the last test runs it inside the editor.
namespace
{
    struct GlobalPanel : ::testing::Test
    {
        GlobalPanel()
        {
            link->setMenuRunner (&menus);
            host.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 750, 280);
            pumpMessages (20);
            takeSent();
        }

        ~GlobalPanel() override
        {
            host.removeChildComponent (&panel);
            link->setMenuRunner (nullptr);
        }

        GlbCont& control (int index)  { return *panel.getControl (index); }

        void setValue (int index, int value)  { link->globals[(size_t) index] = (juce::uint8) value; }

        std::vector<Bytes> takeSent()
        {
            auto sent = devices.sentMessages (midi_test::synthOutId);
            devices.clearOutputLog (midi_test::synthOutId);
            return sent;
        }

        midi_test::SynthDevices devices;
        midi_test::LinkState link { devices };
        ScriptedMenuRunner menus;
        DesktopHost host { 800, 320 };
        Global_Container panel { link.state.get() };
    };

    // A wheel step over target, through its window as the system sends it.
    void wheel (juce::Component& target, juce::Point<int> position, float deltaY)
    {
        static juce::int64 lastTime = 0;
        lastTime = juce::jmax (lastTime + 10, juce::Time::currentTimeMillis());

        mouse::move (target, position);
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, lastTime, details);
    }

    struct CountingListener : Global_Listener
    {
        void globalPanelEvent (int code, int value) override { events.push_back ({ code, value }); }
        std::vector<std::pair<int, int>> events;
    };
}

TEST (GlobalPage, ValueTextsOfEveryDisplayType)
{
    struct Case { int type, value; const char* text; };
    const Case cases[] = {
        { 1, 12, "0" }, { 1, 0, "-12" }, { 1, 24, "12" },
        { 2, 0, "-50" }, { 2, 50, "0" }, { 2, 100, "50" },
        { 3, 0, "ALL CHANNELS" }, { 3, 1, "CHANNEL 1" }, { 3, 16, "CHANNEL 16" }, { 3, 17, "" },
        { 4, 0, "INTERNAL" }, { 4, 1, "INT + SEND" }, { 4, 2, "EXTERNAL" }, { 4, 3, "EXT + SEND" }, { 4, 4, "4" },
        { 6, 0, "NRPN" }, { 6, 1, "CC" }, { 6, 2, "OFF" }, { 6, 3, "3" },
        { 7, 0, "ALL" }, { 7, 1, "NRPN" }, { 7, 2, "CC" }, { 7, 3, "OFF" }, { 7, 9, "9" },
        { 8, 0, "OFF" }, { 8, 1, "ON" }, { 8, 2, "2" },
        { 10, 0, "MIDI OUT" }, { 10, 1, "MIDI THRU" },
        { 12, 0, "NORMAL" }, { 12, 1, "ARP" }, { 12, 2, "2" },
        { 16, 0, "STEREO" }, { 16, 1, "MONO" },
        { 0, 7, "7" }, { 5, 3, "3" }, { 99, 200, "200" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GlbCont::valueText (c.type, c.value), c.text) << c.type << " / " << c.value;
}

TEST (GlobalPage, TwelveControlsWithTheNrpnNumbersTheSynthesizerUses)
{
    for (const auto& row : GlbCont::globalRows)
        EXPECT_EQ (MidiCntrState::globalIndexForNrpn (row.nrpnNumber), row.globalIndex) << row.name;

    MidiCntrState state (std::make_unique<NoMidiBackend>());
    Global_Container panel (&state);
    EXPECT_EQ (panel.getWidth(), 600);
    EXPECT_EQ (panel.getHeight(), 400);
    EXPECT_EQ (panel.getNumChildComponents(), 40);

    int shown = 0;

    for (int i = 0; i < 40; ++i)
    {
        auto* child = dynamic_cast<GlbCont*> (panel.getChildComponent (i));
        ASSERT_NE (child, nullptr);
        const auto* row = GlbCont::rowOf (i);

        if (row == nullptr)
        {
            EXPECT_EQ (panel.getControl (i), nullptr) << i;
            EXPECT_FALSE (child->isVisible()) << i;
            EXPECT_EQ (child->getGlobalIndex(), -1);
            continue;
        }

        ++shown;
        auto* control = panel.getControl (i);
        ASSERT_EQ (control, child);
        EXPECT_TRUE (control->isVisible());
        EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (row->x, row->y, row->width, row->height));
        EXPECT_EQ (control->getMaximum(), row->maximum);
        EXPECT_EQ (control->getNrpnNumber(), row->nrpnNumber);
        EXPECT_EQ (control->getName(), row->name);
    }

    EXPECT_EQ (shown, 12);
    EXPECT_EQ (panel.getControl (-1), nullptr);
    EXPECT_EQ (panel.getControl (40), nullptr);
    EXPECT_EQ (panel.getControl (0)->getKind(), GlbCont::knobKind);
    EXPECT_EQ (panel.getControl (6)->getKind(), GlbCont::switchKind);
    EXPECT_EQ (panel.getControl (2)->getKind(), GlbCont::listKind);
}

// The frame formula points past the strip's last frame (54) for a value above
// the maximum, which the synthesizer may send.
TEST (GlobalPage, KnobFrameStaysInsideTheStripForValuesAboveTheMaximum)
{
    struct Case { int value, maximum, frame; };
    const Case cases[] = {
        { 0, 24, 0 }, { 12, 24, 27 }, { 24, 24, 54 }, { 0, 100, 0 }, { 50, 100, 27 }, { 100, 100, 54 },
        { 25, 24, 54 }, { 30, 24, 54 }, { 255, 24, 54 }, { 101, 100, 54 }, { 255, 100, 54 }, { 5, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GlbCont::knobFrame (c.value, c.maximum), c.frame) << c.value << " of " << c.maximum;
}

TEST_F (GlobalPanel, EditsAreClampedAndTheCurrentValueSendsNothing)
{
    auto& coarse = control (0);
    setValue (0, 12);

    coarse.setGlobalValue (30);
    EXPECT_EQ (coarse.getValue(), 24);
    EXPECT_EQ (coarse.getValueText(), "12");
    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 384, 24));

    coarse.setGlobalValue (24);
    coarse.setGlobalValue (-3);
    EXPECT_EQ (coarse.getValue(), 0);
    EXPECT_EQ (coarse.getValueText(), "-12");
    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 384, 0));

    // A wheel step up on "MIDI CHANNEL:" at 16 changes nothing and sends nothing.
    auto& channel = control (2);
    setValue (2, 16);
    wheel (channel, { 50, 9 }, 0.25f);
    EXPECT_EQ (channel.getValue(), 16);
    EXPECT_TRUE (takeSent().empty());

    wheel (channel, { 50, 9 }, -0.25f);
    EXPECT_EQ (channel.getValue(), 15);
    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 386, 15));

    // With the output closed the value is still stored and shown.
    link->selectOutputPort (0);
    control (1).setGlobalValue (70);
    EXPECT_EQ (control (1).getValue(), 70);
    EXPECT_EQ (control (1).getValueText(), "20");
    EXPECT_TRUE (takeSent().empty());
}

TEST_F (GlobalPanel, KnobDragsRightAndUpRaiseTheValue)
{
    struct Case { int index, start; juce::Point<int> move; int expected; };
    const Case cases[] = {
        { 1, 50, { 30, 0 }, 65 },     // "FINE": 1 per 2 pixels
        { 1, 50, { 0, -30 }, 65 },
        { 1, 50, { 30, 30 }, 50 },
        { 1, 50, { -31, 0 }, 35 },    // truncated toward zero: -15
        { 0, 12, { 30, 0 }, 14 },     // "COARSE": 1 per 15 pixels
        { 0, 12, { 14, 0 }, 12 },
        { 0, 12, { 0, 44 }, 10 },
        { 0, 12, { 0, -400 }, 24 },   // clamped at the maximum
    };

    for (const auto& c : cases)
    {
        auto& knob = control (c.index);
        setValue (c.index, c.start);
        const juce::Point<int> from (32, 30);
        mouse::drag (knob, from, from + c.move, 6);
        EXPECT_EQ (knob.getValue(), c.expected) << c.index << " by " << c.move.toString();
    }

    // The last value reached is what the synthesizer got.
    const auto sent = takeSent();
    ASSERT_GE (sent.size(), 4u);
    const std::vector<Bytes> lastEdit (sent.end() - 4, sent.end());
    EXPECT_EQ (lastEdit, midi_test::nrpn (1, 384, 24));
}

TEST_F (GlobalPanel, ListsOpenTheirValueMenuOnRelease)
{
    auto& clock = control (3);
    setValue (3, 0);

    menus.answerNextWithText ("EXT + SEND");
    mouse::press (clock, { 50, 9 });
    pumpMessages (20);
    EXPECT_TRUE (menus.shown.empty());
    mouse::release (clock, { 50, 9 });
    ASSERT_TRUE (pumpUntil ([&] { return clock.getValue() == 3; }));

    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (menus.shown[0].target, &clock);
    const auto& items = menus.shown[0].items;
    ASSERT_EQ (items.size(), 4u);
    const char* texts[] = { "INTERNAL", "INT + SEND", "EXTERNAL", "EXT + SEND" };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (items[i].id, (int) i + 1);
        EXPECT_EQ (items[i].text, texts[i]);
        EXPECT_FALSE (items[i].ticked);
    }

    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 388, 3));

    // The current value chosen again sends nothing; a dismissed menu changes nothing.
    menus.answerNextWithText ("EXT + SEND");
    mouse::click (clock, { 50, 9 });
    pumpMessages (50);
    mouse::click (clock, { 50, 9 });
    pumpMessages (50);
    EXPECT_EQ (clock.getValue(), 3);
    EXPECT_TRUE (takeSent().empty());

    // "MIDI CHANNEL:" offers all seventeen; "PEDAL MODE" all three, the last
    // (which has no name of its own) under its number.
    mouse::click (control (2), { 50, 9 });
    mouse::click (control (14), { 50, 9 });
    pumpMessages (50);
    ASSERT_EQ (menus.shown.size(), 5u);
    EXPECT_EQ (menus.shown[3].items.size(), 17u);
    EXPECT_EQ (menus.shown[3].items[0].text, "ALL CHANNELS");
    EXPECT_EQ (menus.shown[3].items[16].text, "CHANNEL 16");
    ASSERT_EQ (menus.shown[4].items.size(), 3u);
    EXPECT_EQ (menus.shown[4].items[2].text, "2");
}

TEST_F (GlobalPanel, MidiControllerEnableClickSendsItsNrpn)
{
    auto& controllers = control (6);
    setValue (6, 0);

    mouse::click (controllers, { 17, 11 });
    EXPECT_EQ (controllers.getValue(), 1);
    EXPECT_EQ (takeSent(), (std::vector<Bytes> { bytes ({ 0xb0, 0x63, 0x03 }), bytes ({ 0xb0, 0x62, 0x0a }),
                                                 bytes ({ 0xb0, 0x06, 0x00 }), bytes ({ 0xb0, 0x26, 0x01 }) }));

    // A switch at 1 clicked becomes 0 and sends value 0.
    mouse::click (controllers, { 17, 11 });
    EXPECT_EQ (controllers.getValue(), 0);
    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 394, 0));

    // A value the synthesizer sent outside 0-1 becomes 0 at the next click.
    setValue (21, 7);
    mouse::click (control (21), { 17, 11 });
    EXPECT_EQ (control (21).getValue(), 0);
    EXPECT_EQ (takeSent(), midi_test::nrpn (1, 392, 0));
}

TEST_F (GlobalPanel, CloseBoxEdgesTellTheListenersOnly)
{
    CountingListener first, second;
    panel.addListener (&first);
    panel.addListener (&second);
    panel.addListener (&first);   // once only

    struct Case { juce::Point<int> at; bool inside; };
    const int w = 750;
    const Case cases[] = { { { w - 27, 10 }, false }, { { w - 10, 10 }, false }, { { w - 20, 9 }, true },
                           { { w - 20, 24 }, true }, { { w - 20, 8 }, false }, { { w - 20, 25 }, false },
                           { { w - 26, 15 }, true }, { { w - 11, 15 }, true } };

    for (const auto& c : cases)
    {
        first.events.clear();
        second.events.clear();
        mouse::click (panel, c.at);

        const std::vector<std::pair<int, int>> expected = c.inside ? std::vector<std::pair<int, int>> { { 2222, 0 } }
                                                                   : std::vector<std::pair<int, int>> {};
        EXPECT_EQ (first.events, expected) << c.at.toString();
        EXPECT_EQ (second.events, expected) << c.at.toString();
    }

    panel.removeListener (&first);
    panel.removeListener (&second);
    mouse::click (panel, { w - 20, 15 });
    EXPECT_TRUE (first.events.size() == 1 && second.events.size() == 1);
}

TEST_F (GlobalPanel, BackgroundIsRenderedAgainAtEveryResize)
{
    EXPECT_EQ (panel.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 750, 280));
    EXPECT_TRUE (hasDetail (panel.getBackground(), { 14, 4, 200, 30 }));                  // "Global Settings:"
    EXPECT_TRUE (hasDetail (panel.getBackground(), { 750 - 25, 10, 15, 15 }));            // the close box
    EXPECT_TRUE (hasDetail (panel.getBackground(), { 142 - 120, 129, 110, 18 }));         // "MIDI CLOCK MODE"

    panel.setSize (600, 300);
    EXPECT_EQ (panel.getBackground().getBounds(), juce::Rectangle<int> (0, 0, 600, 300));
    EXPECT_TRUE (hasDetail (panel.getBackground(), { 600 - 25, 10, 15, 15 }));
}

TEST (GlobalPageInEditor, AGlobalChangedOnTheSynthesizerRepaintsItsControl)
{
    SetupRig rig;
    rig.openSynthPorts();
    auto& page = rig.openSetupPage();
    ASSERT_TRUE (rig.waitUntilOnline());

    page.toggleGlobalSettings();

    // The ports, the page and the panel each asked whether the synthesizer
    // is on line: every answer has come and its message has run (each
    // repaints the whole panel), before the repaints are recorded.
    ASSERT_TRUE (rig.synth->waitUntilIdle());
    ASSERT_TRUE (rig.waitUntilOnline());
    pumpPostedMessages();

    auto& editor = rig.window->editor();
    auto& clock = *page.getGlobalPanel()->getControl (3);
    auto& pedal = *page.getGlobalPanel()->getControl (14);
    const auto clockArea = editor.getLocalArea (&clock, clock.getLocalBounds());
    const auto pedalArea = editor.getLocalArea (&pedal, pedal.getLocalBounds());

    // What the change asks to repaint is recorded, not what gets painted: the
    // window's exposures (another window going away, a late first showing)
    // paint the pedal too, and are none of the change's doing.
    const auto log = RepaintRecorder::attachTo (editor);
    log->clear();   // the attaching's own repaint
    const int clockPaints = clock.getPaintCount();
    ASSERT_NE (clock.getValue(), 2);

    rig.synth->frontPanelGlobalEdit (388, 2);
    ASSERT_TRUE (pumpUntil ([&] { return log->areas.containsRectangle (clockArea); }));
    ASSERT_TRUE (pumpUntil ([&] { return clock.getPaintCount() > clockPaints; }));
    EXPECT_EQ (clock.getValue(), 2);
    EXPECT_EQ (clock.getValueText(), "EXTERNAL");
    EXPECT_FALSE (log->areas.intersectsRectangle (pedalArea)) << log->areas.getBounds().toString();
}
