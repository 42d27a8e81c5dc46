/*
 * Tests the drawer's pitch and modulation wheels end to end: mouse drags, releases and wheel
 * notches become MIDI messages to the synthesizer and changes to host parameters 441 and 186,
 * while moves of the synthesizer's own wheels update the drawer without echoing anything back. The
 * fixture opens the drawer and drains what opening it produced, so each test sees only its own
 * traffic. The last test drives a WheelCnt directly on a link to check clamping, the picture frame
 * and the layout at two scales.
 */
#include "pages/KeyboardTestSupport.h"

using namespace keyboard_test;
using namespace testing_support;

// The drawer's wheels: what they send to the synthesizer, what the host hears
// (host parameters 441 and 186), and wheels moved by the synthesizer's own.
namespace
{
    struct WheelFixture : ::testing::Test
    {
        WheelFixture()
        {
            plugin.openDrawer();
            // Draining the sent messages and the host's record here keeps the drawer's opening
            // traffic out of every expectation below.
            plugin.takeSent();
            plugin.host.clear();
        }

        // One notch of the mouse wheel over the wheel, through the window's peer.
        void notch (WheelCnt& wheel, float deltaY)
        {
            auto* peer = wheel.getPeer();
            ASSERT_NE (peer, nullptr);
            // handleMouseWheel takes a position in the peer component's coordinates, so the
            // wheel's centre is converted up to them.
            const auto centre = peer->getComponent().getLocalPoint (&wheel, wheel.getLocalBounds().getCentre()).toFloat();
            juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
            // Moving the pointer onto the wheel first puts the mouse source over it before the
            // wheel event arrives.
            mouse::move (wheel, wheel.getLocalBounds().getCentre());
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centre,
                                    juce::Time::currentTimeMillis(), details);
        }

        PluginWithSynth plugin;
    };

    // Status 0xdf + channel gives 0xE0 on channel 1, then the low seven bits and the high bits of
    // the 14-bit value; 16256 gives E0 00 7F and 8192 gives E0 00 40.
    Bytes bend (int value, int channel = 1) { return bytes ({ 0xdf + channel, value & 0x7f, value >> 7 }); }
    // Control change 0xaf + channel, 0xB0 on channel 1, on controller 1 with the value as its data
    // byte.
    Bytes modWheel (int value, int channel = 1) { return bytes ({ 0xaf + channel, 1, value }); }
}

TEST_F (WheelFixture, PitchWheelDraggedUpBendsInStepsOf128AndSpringsBackOnRelease)
{
    auto& wheel = *plugin.drawer().pitchWheel;
    const juce::Point<int> start (15, 80);

    mouse::move (wheel, start);
    mouse::press (wheel, start);
    mouse::dragTo (wheel, start - juce::Point<int> (0, 10));
    // Ten pixels up from 64 gives 74, one step per pixel, and the bend sent is the value times
    // 128, 9472.
    EXPECT_EQ (wheel.getValue(), 74);
    EXPECT_EQ (plugin.takeSent(), Messages ({ bend (74 * 128) }));

    // 70 pixels above the start: 134, clamped to 127.
    mouse::dragTo (wheel, start - juce::Point<int> (0, 70));
    EXPECT_EQ (wheel.getValue(), 127);
    // The frame index is value * 34 / 127, truncated: 127 shows frame 34, 64 shows 17 and 70 shows
    // 18.
    EXPECT_EQ (wheel.getFrameIndex(), 34);
    EXPECT_EQ (plugin.takeSent(), Messages ({ bend (16256) }));   // E0 00 7F
    settle();
    EXPECT_EQ (plugin.host.valuesOf (441, 16363.0f), std::vector<int> ({ 74 * 128, 16256 }));
    // Parameter 441 is the bend divided by 16363, the same divisor used to read the host's record
    // back.
    EXPECT_NEAR (plugin.processor->getParameter (441), 16256.0f / 16363.0f, 1e-6f);

    // Further up changes nothing.
    mouse::dragTo (wheel, start - juce::Point<int> (0, 90));
    EXPECT_TRUE (plugin.takeSent().empty());

    // Releasing springs the pitch wheel back to 64 and sends the centre bend 8192.
    mouse::release (wheel, start - juce::Point<int> (0, 90));
    EXPECT_EQ (wheel.getValue(), 64);
    EXPECT_EQ (plugin.takeSent(), Messages ({ bend (8192) }));   // E0 00 40
    settle();
    EXPECT_EQ (plugin.host.valuesOf (441, 16363.0f).back(), 8192);

    ASSERT_TRUE (plugin.synth.waitUntilIdle());
    EXPECT_EQ (plugin.synth.pitchBend(), 8192);

    // Down to the bottom: 0.
    mouse::drag (wheel, start, start + juce::Point<int> (0, 100), 4);
    const auto sent = plugin.takeSent();
    ASSERT_GE (sent.size(), 2u);
    // A 100-pixel drag down passes 0, so the last move clamps to bend 0, and the release then
    // sends the centre.
    EXPECT_EQ (sent[sent.size() - 2], bend (0));
    EXPECT_EQ (sent.back(), bend (8192));
}

TEST_F (WheelFixture, ModulationWheelSendsControllerOneAndStaysWhereLetGo)
{
    auto& wheel = *plugin.drawer().modWheel;
    ASSERT_EQ (wheel.getValue(), 0);

    // Thirty pixels up from 0 gives 30; unlike the pitch wheel, this wheel keeps its value on
    // release.
    mouse::drag (wheel, { 15, 100 }, { 15, 70 }, 1);
    EXPECT_EQ (wheel.getValue(), 30);
    EXPECT_EQ (plugin.takeSent(), Messages ({ modWheel (30) }));   // B0 01 1E, nothing on release
    settle();
    EXPECT_EQ (plugin.host.valuesOf (186, 127.0f), std::vector<int> ({ 30 }));

    // Each notch moves one step in its direction: 30 to 31, back to 30, then 29.
    notch (wheel, 0.1f);
    notch (wheel, -0.1f);
    notch (wheel, -0.1f);
    EXPECT_EQ (plugin.takeSent(), Messages ({ modWheel (31), modWheel (30), modWheel (29) }));

    // At the top a step up sends nothing.
    wheel.setValue (127, true);
    // setValue with true sends, so settling and draining afterwards leaves the notch below
    // measured on its own.
    settle();
    plugin.takeSent();
    plugin.host.clear();
    notch (wheel, 0.1f);
    EXPECT_EQ (wheel.getValue(), 127);
    EXPECT_TRUE (plugin.takeSent().empty());
    settle();
    EXPECT_TRUE (plugin.host.valuesOf (186, 127.0f).empty());

    ASSERT_TRUE (plugin.synth.waitUntilIdle());
    EXPECT_EQ (plugin.synth.controllerValue (1), 127);
}

TEST_F (WheelFixture, SynthesizersOwnWheelsMoveTheDrawersWheelsAndSendNothingBack)
{
    auto& pitch = *plugin.drawer().pitchWheel;
    auto& mod = *plugin.drawer().modWheel;

    plugin.synth.movePitchWheel (16383);
    plugin.synth.moveModWheel (90);
    ASSERT_TRUE (pumpUntil ([&] { return pitch.getValue() == 127 && mod.getValue() == 90; }, 10000));
    EXPECT_EQ (pitch.getFrameIndex(), 34);
    // 90 * 34 / 127 truncates to frame 24.
    EXPECT_EQ (mod.getFrameIndex(), 90 * 34 / 127);

    plugin.synth.movePitchWheel (8192);
    ASSERT_TRUE (pumpUntil ([&] { return pitch.getValue() == 64; }, 10000));
    settle();
    // The wheels moved, yet no MIDI went back to the synthesizer.
    EXPECT_TRUE (plugin.takeSent().empty());

    // The host hears the synthesizer's wheels (as parameters 441 and 186).
    EXPECT_EQ (plugin.host.valuesOf (441, 16363.0f).back(), 8192);
    EXPECT_EQ (plugin.host.valuesOf (186, 127.0f).back(), 90);
}

TEST (WheelCnt, SetValueClampsMovesThePictureAndSendsOnlyWhenAsked)
{
    LinkOnDevices link;
    WheelCnt wheel (*link.link, 64, true);
    // A pitch wheel starting at 64 shows frame 17.
    EXPECT_EQ (wheel.getFrameIndex(), 17);

    // With false, setValue sends no MIDI and makes no host change.
    wheel.setValue (64, false);
    wheel.setValue (70, false);
    EXPECT_EQ (wheel.getValue(), 70);
    EXPECT_EQ (wheel.getFrameIndex(), 18);
    EXPECT_TRUE (link.takeSent().empty());
    EXPECT_TRUE (link.link.takeChanges().empty());

    // 500 clamps to 127, and -3 clamps to 0; the repeated 127 in between sends nothing, so only
    // two bends go out.
    wheel.setValue (500, true);
    EXPECT_EQ (wheel.getValue(), 127);
    wheel.setValue (127, true);   // unchanged: nothing
    wheel.setValue (-3, true);
    EXPECT_EQ (wheel.getValue(), 0);
    EXPECT_EQ (link.takeSent(), Messages ({ bend (16256), bend (0) }));
    EXPECT_EQ (link.link.takeChanges(), std::vector<Change> ({ { 441, 16256 }, { 441, 0 } }));

    link.link->setMidiChannel (5);
    // The initial 200 clamps to 127; on channel 5 the controller message goes out with status
    // 0xB4.
    WheelCnt mod (*link.link, 200, false);
    EXPECT_EQ (mod.getValue(), 127);
    mod.setValue (1, true);
    EXPECT_EQ (link.takeSent(), Messages ({ modWheel (1, 5) }));
    EXPECT_EQ (link.link.takeChanges(), std::vector<Change> ({ { 186, 1 } }));

    wheel.setLayout (140);
    EXPECT_EQ (wheel.getBounds(), juce::Rectangle<int> (140, 45, 31, 112));
    // Halving the scale halves every bound and truncates the odd ones: 45 becomes 22 and 31
    // becomes 15.
    wheel.setScale (0.5f);
    EXPECT_EQ (wheel.getBounds(), juce::Rectangle<int> (70, 22, 15, 56));
}
