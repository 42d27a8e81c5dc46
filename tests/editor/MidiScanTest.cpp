#include "editor/SetupTestSupport.h"
#include "support/NoMidiBackend.h"
#include "support/PaintedText.h"
#include <algorithm>

using namespace setup_test;

// The connection check searching the virtual devices for the synthesizer: three
// inputs and three outputs of which only "Port In 2" with "Port Out 3" reach it.
namespace
{
    constexpr int searchWait = 20000;   // generous: a loaded two-core machine

    MIDI_scan& startCheck (SetupRig& rig)
    {
        rig.main().showMidiScan (true);
        return *rig.main().getConnectionCheck();
    }

    bool waitForTheEnd (MIDI_scan& scan)
    {
        const bool ended = pumpUntil ([&] { return ! scan.isSearching(); }, searchWait);
        pumpMessages (50);
        return ended;
    }

    // The values stored in the settings file.
    juce::StringArray storedSettings()
    {
        return MidiCntrState::splitSettingsText (FileMan::settingsFile().loadFileAsString());
    }

    int globalRequestsHeard (const SimulatedSynth& synth)
    {
        int n = 0;

        for (const auto& r : synth.requests())
            n += r.type == 14 ? 1 : 0;

        return n;
    }
}

TEST (ConnectionCheck, SearchFindsTheAnsweringPairKeepsItOpenSavedAndRecordsThatPair)
{
    SetupRig rig;
    const auto started = juce::Time::getMillisecondCounter();
    auto& scan = startCheck (rig);
    EXPECT_TRUE (rig.state().scanning.load());
    EXPECT_TRUE (scan.getBounds().isEmpty());

    ASSERT_TRUE (waitForTheEnd (scan));
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    // Five pairs before it each had their full time.
    EXPECT_EQ (scan.getNumPairsProbed(), 6);
    EXPECT_GE (elapsed, 5u * (juce::uint32) MIDI_scan::answerTimeoutMs - 10u);
    EXPECT_EQ (globalRequestsHeard (*rig.synth), 2);   // the requests on "Port Out 3"

    auto& ports = rig.ports();
    EXPECT_TRUE (ports.isInputOpen() && ports.isOutputOpen());
    EXPECT_EQ (ports.inputIndex.load(), 1);
    EXPECT_EQ (ports.outputIndex.load(), 2);
    EXPECT_TRUE (rig.state().synthOnline.load());
    EXPECT_EQ (rig.main().getAppBar()->getStatusLabel().getText(), "DSI:  MOPHO DSK ON-LINE");

    // Chosen and saved by name; the scan's record names the same pair.
    EXPECT_EQ (rig.state().portSettings[0], "Port In 2");
    EXPECT_EQ (rig.state().portSettings[1], "Port Out 3");
    EXPECT_EQ (FileMan::portSettingsFile().loadFileAsString(), juce::String ("Port In 2\x0fPort Out 3\x10NONE\x11") + "0\x12");
    EXPECT_EQ (rig.state().getSetting (1), "2");
    EXPECT_EQ (rig.state().getSetting (2), "3");
    EXPECT_EQ (storedSettings()[1], "2");
    EXPECT_EQ (storedSettings()[2], "3");

    // The synthesizer's globals ask for all three hints.
    EXPECT_EQ (scan.getHints(), juce::StringArray ("- MIDI Controller Send/Receive = ON", "- Parameter send = NRPN",
                                                    "- Parameter Receive = ALL"));
    EXPECT_FALSE (scan.isNotConnected());
    EXPECT_FALSE (scan.getHostSettingsLink().isVisible());
    EXPECT_EQ (scan.getBounds(), juce::Rectangle<int> ((1148 - MIDI_scan::boxWidth) / 2, MIDI_scan::boxTop,
                                                        MIDI_scan::boxWidth, 50 + 20 * 3));

    // A click on the box closes it.
    juce::Component::SafePointer<MIDI_scan> watch (&scan);
    mouse::click (scan, { 200, 40 });
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_FALSE (rig.state().scanning.load());
    EXPECT_TRUE (ports.isInputOpen() && ports.isOutputOpen());
}

TEST (ConnectionCheck, WithoutAnswerItShowsNotConnectedAndReopensTheOldPorts)
{
    SetupRig rig;
    rig.synth->setSilent (true);
    rig.state().selectInputPort (1);
    rig.state().selectOutputPort (1);
    rig.state().loadOrSavePortSettings (1);

    auto& scan = startCheck (rig);
    ASSERT_TRUE (waitForTheEnd (scan));

    // The open pair was asked first, then the eight others.
    EXPECT_EQ (scan.getNumPairsProbed(), 8);
    EXPECT_EQ (globalRequestsHeard (*rig.synth), 3);
    EXPECT_TRUE (scan.isNotConnected());
    EXPECT_TRUE (scan.getHostSettingsLink().isVisible());
    EXPECT_EQ (scan.getHostSettingsLink().getURL().toString (false), MIDI_scan::hostSettingsHelpUrl);
    EXPECT_EQ (scan.getHostSettingsLink().getBounds(), juce::Rectangle<int> (350, 10, 150, 24));
    EXPECT_EQ (scan.getHostSettingsLink().findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xcc8ed3ff));
    EXPECT_EQ (scan.getBounds().getHeight(), MIDI_scan::notConnectedBoxHeight);
    EXPECT_TRUE (scan.getHints().isEmpty());

    auto& ports = rig.ports();
    EXPECT_TRUE (ports.isInputOpen() && ports.isOutputOpen());
    EXPECT_EQ (ports.inputIndex.load(), 0);
    EXPECT_EQ (ports.outputIndex.load(), 0);
    EXPECT_EQ (rig.state().portSettings[0], "Port In 1");
    EXPECT_EQ (rig.state().portSettings[1], "Port Out 1");
    EXPECT_EQ (FileMan::portSettingsFile().loadFileAsString(), juce::String ("Port In 1\x0fPort Out 1\x10NONE\x11") + "0\x12");
    EXPECT_EQ (rig.state().getSetting (1), "-1");
    EXPECT_EQ (rig.state().getSetting (2), "-1");
    EXPECT_FALSE (rig.state().synthOnline.load());
    EXPECT_EQ (rig.main().getAppBar()->getStatusLabel().getText(), "OFF-LINE");
}

TEST (ConnectionCheck, TheOpenPairAnswersFirstAndNothingMoves)
{
    SetupRig rig;
    rig.openSynthPorts();
    ASSERT_TRUE (rig.waitUntilOnline());

    auto& scan = startCheck (rig);
    ASSERT_TRUE (waitForTheEnd (scan));

    EXPECT_EQ (scan.getNumPairsProbed(), 0);
    EXPECT_EQ (rig.backend.inputCounts (inputId (2)).opens, 1);
    EXPECT_EQ (rig.backend.outputCounts (outputId (3)).opens, 1);
    EXPECT_EQ (rig.state().getSetting (1), "2");
    EXPECT_EQ (rig.state().getSetting (2), "3");
    EXPECT_EQ (scan.getHints().size(), 3);
}

TEST (ConnectionCheck, WithTheGlobalsRightItClosesItself)
{
    SetupRig rig;
    rig.synth->frontPanelGlobalEdit (394, 1);
    rig.synth->frontPanelGlobalEdit (390, 0);
    rig.synth->frontPanelGlobalEdit (391, 0);
    ASSERT_TRUE (rig.synth->waitUntilIdle());

    startCheck (rig);
    ASSERT_TRUE (pumpUntil ([&] { return rig.main().getConnectionCheck() == nullptr; }, searchWait));
    EXPECT_FALSE (rig.state().scanning.load());
    EXPECT_EQ (rig.ports().inputIndex.load(), 1);
    EXPECT_EQ (rig.ports().outputIndex.load(), 2);
    EXPECT_TRUE (rig.ports().isInputOpen() && rig.ports().isOutputOpen());
    pumpMessages (50);
    EXPECT_EQ (rig.main().getNumOverlaysAwaitingDeletion(), 0);
}

TEST (ConnectionCheck, ClosedInTheMiddleOfItsSearchItGivesTheOldPortsBack)
{
    SetupRig rig;
    rig.synth->setSilent (true);
    rig.state().selectInputPort (3);
    rig.state().selectOutputPort (1);

    auto& scan = startCheck (rig);
    juce::Component::SafePointer<MIDI_scan> watch (&scan);
    ASSERT_TRUE (pumpUntil ([&] { return scan.getNumPairsProbed() >= 2; }, searchWait));

    rig.main().showMidiScan (false);
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));

    EXPECT_FALSE (rig.state().scanning.load());
    EXPECT_TRUE (rig.ports().isInputOpen() && rig.ports().isOutputOpen());
    EXPECT_EQ (rig.ports().inputIndex.load(), 2);
    EXPECT_EQ (rig.ports().outputIndex.load(), 0);
    EXPECT_EQ (rig.state().portSettings[0], "Port In 3");
    EXPECT_EQ (rig.state().portSettings[1], "Port Out 1");
}

// The first opening's about panel closes itself after two seconds; the search
// it interrupted used to end there with the old ports back.
TEST (ConnectionCheck, AboutPanelClosingDoesNotCutTheSearchShort)
{
    SetupRig rig;
    auto& scan = startCheck (rig);
    ASSERT_TRUE (pumpUntil ([&] { return scan.getNumPairsProbed() >= 2; }, searchWait));

    rig.main().showAboutPanel (true, 0);
    rig.main().showAboutPanel (false, 0);
    EXPECT_EQ (rig.main().getConnectionCheck(), &scan);
    EXPECT_TRUE (rig.state().scanning.load());

    ASSERT_TRUE (waitForTheEnd (scan));
    EXPECT_FALSE (scan.isNotConnected());
    EXPECT_EQ (rig.ports().inputIndex.load(), 1);
    EXPECT_EQ (rig.ports().outputIndex.load(), 2);

    // Once the search is over, the about panel closing ends the check as before.
    rig.main().showAboutPanel (true, 0);
    rig.main().showAboutPanel (false, 0);
    EXPECT_EQ (rig.main().getConnectionCheck(), nullptr);
    EXPECT_FALSE (rig.state().scanning.load());
}

TEST (ConnectionCheck, HintsFollowTheGlobalValues)
{
    MidiCntrState state (std::make_unique<NoMidiBackend>());

    struct Case { int controllers, paramSend, paramReceive; std::vector<const char*> hints; };
    const Case cases[] = {
        { 1, 0, 0, {} },
        { 0, 0, 0, { "- MIDI Controller Send/Receive = ON" } },
        { 2, 0, 0, { "- MIDI Controller Send/Receive = ON" } },
        { 1, 1, 0, { "- Parameter send = NRPN" } },
        { 1, 0, 3, { "- Parameter Receive = ALL" } },
        { 0, 2, 1, { "- MIDI Controller Send/Receive = ON", "- Parameter send = NRPN", "- Parameter Receive = ALL" } },
    };

    for (const auto& c : cases)
    {
        state.globals[6] = (juce::uint8) c.controllers;
        state.globals[4] = (juce::uint8) c.paramSend;
        state.globals[5] = (juce::uint8) c.paramReceive;

        juce::StringArray expected;

        for (auto* h : c.hints)
            expected.add (h);

        EXPECT_EQ (MIDI_scan::hintsForGlobals (state), expected);
    }
}

// "Host settings" in the not-connected box, clicked, opens our help page on
// the host's MIDI settings (through the opener, here in place of the browser)
// and leaves the box where it is.
TEST (ConnectionCheck, HostSettingsLinkClickedOpensOurHelpPage)
{
    SetupRig rig (1, 1);   // the synthesizer is on no device here
    auto& scan = startCheck (rig);
    std::vector<juce::URL> opened;
    scan.setUrlOpener ([&] (const juce::URL& url) { opened.push_back (url); });

    ASSERT_TRUE (waitForTheEnd (scan));
    ASSERT_TRUE (scan.isNotConnected());
    auto& link = scan.getHostSettingsLink();
    ASSERT_TRUE (link.isShowing());

    juce::Component::SafePointer<MIDI_scan> watch (&scan);
    mouse::click (link, link.getLocalBounds().getCentre());
    pumpMessages (20);

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].toString (false), MIDI_scan::hostSettingsHelpUrl);
    EXPECT_EQ (opened[0].getScheme(), "https");
    EXPECT_TRUE (opened[0].getDomain().endsWith ("brennmarok.com"));
    EXPECT_TRUE (opened[0].toString (false).contains ("help")) << opened[0].toString (false);
    ASSERT_NE (watch.getComponent(), nullptr);
    EXPECT_EQ (watch.getComponent(), rig.main().getConnectionCheck()) << "the box stays open";
}

// The words of both boxes as they are painted (read back from the glyphs
// drawn, with their baselines), so a misspelt or misplaced line fails here.
TEST (ConnectionCheck, BothBoxesPaintTheirWordsInTheirPlaces)
{
    {
        SetupRig rig (1, 1);   // the synthesizer is on no device here
        auto& scan = startCheck (rig);
        ASSERT_TRUE (waitForTheEnd (scan));
        ASSERT_TRUE (scan.isNotConnected());

        expectPaintedAt (scan, { { "NOT CONNECTED!", 10, 30 },
                                 { "- Check USB/MIDI cables.", 30, 55 },
                                 { "- Check Mopho global setting: SYSEX send/receive should be set to ON.", 30, 75 } });
        EXPECT_TRUE (paintedStrings (scan).contains ("Host settings"));
    }

    SetupRig rig;
    rig.openSynthPorts();
    auto& scan = startCheck (rig);
    ASSERT_TRUE (waitForTheEnd (scan));
    ASSERT_EQ (scan.getHints().size(), 3);

    expectPaintedAt (scan, { { "WARNING!", 10, 30 },
                             { "Mopho global settings should be set MANUALLY as follows:", 100, 30 },
                             { "- MIDI Controller Send/Receive = ON", 120, 50 },
                             { "- Parameter send = NRPN", 120, 70 },
                             { "- Parameter Receive = ALL", 120, 90 } });
    EXPECT_FALSE (paintedStrings (scan).contains ("NOT CONNECTED!"));
    EXPECT_FALSE (paintedStrings (scan).contains ("Host settings"));
}

// The connection check's box follows the editor's size: after every resize it
// lies centred in the editor, its "Host settings" link inside it and
// reachable. (Nothing placed it again after a resize: from the opening size
// down to 452 wide the link lay beyond the editor's right edge.)
TEST (ConnectionCheck, BoxNoLongerStaysWhereItWasAfterAResize)
{
    SetupRig rig (1, 1);   // the synthesizer nowhere: the check ends at once
    auto& main = rig.main();
    auto& editor = rig.window->editor();
    auto& scan = startCheck (rig);
    ASSERT_TRUE (waitForTheEnd (scan));
    ASSERT_TRUE (scan.isNotConnected());

    for (int width : { 452, 975, 1377, 600, 1148 })
    {
        SCOPED_TRACE (width);
        editor.setSize (width, juce::roundToInt (width * 700.0 / 1148.0));
        pumpMessages (20);

        const auto box = main.getLocalArea (&scan, scan.getLocalBounds().toFloat());
        EXPECT_TRUE (main.getLocalBounds().toFloat().contains (box)) << box.toString();
        EXPECT_NEAR (box.getCentreX(), main.getWidth() / 2.0f, 1.0f);

        auto& link = scan.getHostSettingsLink();
        const auto linkArea = editor.getLocalArea (&link, link.getLocalBounds().toFloat());
        EXPECT_TRUE (editor.getLocalBounds().toFloat().contains (linkArea)) << linkArea.toString();
        EXPECT_EQ (editor.getComponentAt (linkArea.getCentre().toInt()), &link);
    }
}
