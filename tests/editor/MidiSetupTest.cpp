/*
 * Tests of the MIDI setup page, run through a SetupRig that opens the page inside the editor over
 * virtual MIDI ports. Each test presses with mouse::click, pumps messages, then reads the page's
 * fields, the menus the rig recorded, the port list, the stored state and files, or the pixels and
 * glyphs painted. A menu's answer must be queued on rig.menus (answerNextWithText or answerNext)
 * before the click that opens it. Tests that read sent bytes first wait for waitUntilOnline and
 * drain earlier traffic with takeSent.
 */
#include "editor/SetupTestSupport.h"
#include "support/PaintedText.h"
#include <algorithm>

using namespace setup_test;

// The MIDI setup page as a user meets it: the two port fields and their menus,
// the lights, "OK", the SysEx size choice and the GLOBALS button, inside the
// plug-in's editor on virtual MIDI devices.
namespace
{
    // Each test gets a fresh rig; page() opens the setup page through it and hands back the page.
    struct SetupPage : ::testing::Test
    {
        SetupRig rig;

        MIDI_Setup& page()  { return rig.openSetupPage(); }

        // Reads one pixel of a fresh snapshot at x 335, 12 rows below the top of a port field (80
        // for input, 130 for output), so a light is compared by its exact colour.
        static juce::Colour lightColour (MIDI_Setup& p, int fieldY)
        {
            return snapshotOf (p).getPixelAt (335, fieldY + 12);
        }
    };

    // Exact ARGB values with full alpha: a light blended or drawn at another spot fails the
    // equality.
    const juce::Colour lightOn (0xffff0000), lightOff (0xff432d24);
}

TEST (MidiSetupPageAlone, HintTextIsTheWholeAdvice)
{
    const juce::String expected =
        "  Mopho global settings should be set manually as follows:\n\n  MIDI Channel = All channels\n"
        "  MIDI sysex send/receive = ON\n  MIDI Controller Send = ON\n  MIDI Controller Receive = ON\n"
        "  Parameter send = NRPN\n  Parameter Receive = ALL\n  MIDI Out select = OUT\n";

    // Built with no owner, outside the editor: only the page's own defaults are checked, with no
    // connection check run.
    MIDI_Setup page (nullptr);
    auto& hint = page.getHintLabel();

    EXPECT_EQ (hint.getText(), expected);
    EXPECT_TRUE (hint.getName().isEmpty());
    EXPECT_EQ (hint.getFont().getHeight(), 14.0f);
    // JUCE flags: 33 is left (1) with verticallyCentred (32), that is centredLeft.
    EXPECT_EQ (hint.getJustificationType().getFlags(), 33);
    EXPECT_FALSE (hint.isEditable());
    EXPECT_EQ (hint.findColour (juce::Label::textColourId), juce::Colour (0xffdddddd));
    EXPECT_EQ (hint.findColour (juce::TextEditor::textColourId), juce::Colour (0xff3353b4));
    EXPECT_EQ (page.getWidth(), 400);
    EXPECT_EQ (page.getHeight(), 200);
    // The status placeholder before any connection check; inside the editor it reads "OFF-LINE"
    // once opened.
    EXPECT_EQ (page.statusLabel->getText(), "------");
    EXPECT_EQ (page.getSysexSizeLabel().getText(), "256");
}

TEST_F (SetupPage, OpensWithItsChildrenPlacedOverTheWholeEditor)
{
    auto& p = page();

    // Bounds are in the editor's pixels at its 1148 by 700 size; the page starts at y 23.
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, 23, 1148, 700));
    EXPECT_EQ (p.getHintLabel().getBounds(), juce::Rectangle<int> (40, 310, 750, 160));
    EXPECT_EQ (p.getOkButton().getBounds(), juce::Rectangle<int> (690, 240, 74, 18));
    EXPECT_EQ (p.getGlobalsButton().getBounds(), juce::Rectangle<int> (690, 200, 74, 18));
    EXPECT_EQ (p.statusLabel->getBounds(), juce::Rectangle<int> (40, 30, 400, 14));
    EXPECT_EQ (p.getSysexSizeLabel().getBounds(), juce::Rectangle<int> (190, 172, 100, 16));

    EXPECT_EQ (p.getOkButton().getId(), 1111);
    EXPECT_EQ (p.getGlobalsButton().getId(), 999);
    EXPECT_EQ (p.getOkButton().getStyle(), QelButStyle::dialogButton);
    EXPECT_EQ (p.getGlobalsButton().getStyle(), QelButStyle::dialogButton);
    EXPECT_EQ (p.getSysexSizeLabel().getFrameMode(), 2);
    // 36 is horizontallyCentred (4) with verticallyCentred (32), that is centred.
    EXPECT_EQ (p.statusLabel->getJustificationFlags(), 36);

    // Index 0 is always "NONE", so a port's menu position equals its index in these lists.
    EXPECT_EQ (p.inputNames, juce::StringArray ("NONE", "Port In 1", "Port In 2", "Port In 3"));
    EXPECT_EQ (p.outputNames, juce::StringArray ("NONE", "Port Out 1", "Port Out 2", "Port Out 3"));

    // The connection check of the opening answers "OFF-LINE": nothing is open.
    EXPECT_EQ (p.statusLabel->getText(), "OFF-LINE");
}

TEST_F (SetupPage, PressZonesOfThePortFieldsOpenTheirMenus)
{
    struct Case { juce::Point<int> at; const char* menu; };   // menu: "in", "out" or nothing
    // The input zone spans x 61 to 349 and y 81 to 103, the output zone the same x range at y 131
    // to 153. Each point with no menu lies one pixel outside an edge, such as (60, 90), (350, 90),
    // (200, 104) and (200, 130).
    const Case cases[] = {
        { { 60, 90 }, nullptr }, { { 61, 81 }, "in" }, { { 349, 103 }, "in" }, { { 350, 90 }, nullptr },
        { { 200, 80 }, nullptr }, { { 200, 104 }, nullptr }, { { 200, 130 }, nullptr },
        { { 200, 131 }, "out" }, { { 349, 153 }, "out" }, { { 200, 154 }, nullptr },
    };

    auto& p = page();

    for (const auto& c : cases)
    {
        // Cleared for each press, so the size check counts only this press's menu.
        rig.menus.shown.clear();
        mouse::click (p, c.at);
        // Gives the posted messages time to run before the recorded menus are read.
        pumpMessages (30);

        if (c.menu == nullptr)
        {
            EXPECT_TRUE (rig.menus.shown.empty()) << c.at.toString();
            continue;
        }

        ASSERT_EQ (rig.menus.shown.size(), 1u) << c.at.toString();
        const auto& items = rig.menus.shown[0].items;
        const juce::String prefix (juce::String (c.menu) == "in" ? "Port In " : "Port Out ");
        ASSERT_EQ (items.size(), 4u);
        EXPECT_EQ (items[0].id, 1);
        EXPECT_EQ (items[0].text, "NONE");

        for (int i = 1; i < 4; ++i)
        {
            // Item ids run one above the list index, because JUCE reserves menu result 0 for a
            // dismissed menu: "Port In 2" has id 3.
            EXPECT_EQ (items[(size_t) i].id, i + 1);
            EXPECT_EQ (items[(size_t) i].text, prefix + juce::String (i));
        }
    }

    // Dismissed menus changed nothing.
    EXPECT_EQ (p.selectedInput, 0);
    EXPECT_EQ (p.selectedOutput, 0);
    // No menu was answered, so both ports stay closed.
    EXPECT_FALSE (rig.ports().isInputOpen() || rig.ports().isOutputOpen());
}

TEST (MidiSetupPageWithoutDevices, NoMenuWhenNoneIsAlone)
{
    // No input devices and one output: the input list holds only "NONE", so its field offers no
    // menu, while the output field still does.
    SetupRig rig (0, 1);
    auto& p = rig.openSetupPage();

    mouse::click (p, { 100, 90 });
    pumpMessages (30);
    EXPECT_TRUE (rig.menus.shown.empty());

    mouse::click (p, { 100, 140 });
    pumpMessages (30);
    EXPECT_EQ (rig.menus.shown.size(), 1u);
}

TEST_F (SetupPage, ChoosingPortsOpensThemAndNoneClosesAndDarkensTheLight)
{
    auto& p = page();
    // Both lights are dark before any port opens.
    EXPECT_EQ (lightColour (p, 80), lightOff);
    EXPECT_EQ (lightColour (p, 130), lightOff);

    // The synthesizer's pair: it answers and the status follows.
    rig.menus.answerNextWithText ("Port In 2");
    mouse::click (p, { 100, 90 });
    pumpMessages (30);
    rig.menus.answerNextWithText ("Port Out 3");
    mouse::click (p, { 100, 140 });

    // The status only changes after the connection check answers, so the test waits for it rather
    // than pumping a fixed number of times.
    ASSERT_TRUE (rig.waitUntilOnline());
    EXPECT_EQ (p.pendingCommand, MidiSetupCommand::outputChosen);
    // "Port Out 3" sits at index 3 of outputNames, after "NONE" and the first two ports.
    EXPECT_EQ (p.pendingIndex, 3);
    EXPECT_EQ (p.selectedInput, 2);
    EXPECT_EQ (p.selectedOutput, 3);
    EXPECT_TRUE (p.inputOpen && p.outputOpen);
    EXPECT_EQ (lightColour (p, 80), lightOn);
    EXPECT_EQ (lightColour (p, 130), lightOn);
    EXPECT_EQ (p.statusLabel->getText(), "DSI:  MOPHO DSK ON-LINE");
    EXPECT_EQ (rig.main().getAppBar()->getStatusLabel().getText(), "DSI:  MOPHO DSK ON-LINE");
    // The chosen port names are kept in the state, entry 0 for input and entry 1 for output.
    EXPECT_EQ (rig.state().portSettings[0], "Port In 2");
    EXPECT_EQ (rig.state().portSettings[1], "Port Out 3");

    // "NONE" in the output menu: command 302 with index 0; the port closes.
    rig.menus.answerNextWithText ("NONE");
    mouse::click (p, { 100, 140 });
    pumpMessages (50);
    EXPECT_EQ (p.pendingCommand, MidiSetupCommand::outputChosen);
    EXPECT_EQ (p.pendingIndex, 0);
    EXPECT_EQ (p.selectedOutput, 0);
    EXPECT_FALSE (p.outputOpen);
    EXPECT_FALSE (rig.ports().isOutputOpen());
    EXPECT_EQ (lightColour (p, 130), lightOff);
    // Closing the output leaves the input open, so only the output light goes dark.
    EXPECT_EQ (lightColour (p, 80), lightOn);
    EXPECT_EQ (rig.state().portSettings[1], "NONE");
    // With only one side open, the status falls back to "OFF-LINE".
    EXPECT_EQ (p.statusLabel->getText(), "OFF-LINE");
}

TEST_F (SetupPage, ADeviceThatRefusesToOpenKeepsItsLightDark)
{
    // Refused before the page opens, so the first attempt to open input 1 fails.
    rig.backend.refuseOpening (inputId (1));
    auto& p = page();

    rig.menus.answerNextWithText ("Port In 1");
    mouse::click (p, { 100, 90 });
    pumpMessages (50);

    // The choice is recorded as index 1 even though the device did not open; the light follows
    // inputOpen, not the choice.
    EXPECT_EQ (p.selectedInput, 1);
    EXPECT_FALSE (p.inputOpen);
    EXPECT_EQ (lightColour (p, 80), lightOff);
}

// The port list remembers the position of the input it closed: the page must
// still show "NONE" for a side that is not open.
TEST_F (SetupPage, APortNotOpenShowsNoneNotThePortLastClosed)
{
    // Opens input 2 and output 3, then closes the input with index 0.
    rig.state().selectInputPort (2);
    rig.state().selectOutputPort (3);
    rig.state().selectInputPort (0);
    ASSERT_GE (rig.ports().inputIndex.load(), 0);   // the closed input's position is kept
    ASSERT_FALSE (rig.ports().isInputOpen());

    auto& p = page();
    // The page must go by whether the input is open, not by the index the port list kept.
    EXPECT_EQ (p.selectedInput, 0);
    EXPECT_EQ (p.selectedOutput, 3);
    EXPECT_EQ (p.inputNames[p.selectedInput], "NONE");

    // What is drawn in the input field: the same field with "NONE" in it.
    auto drawn = snapshotOf (p).getClippedImage ({ 60, 80, 260, 24 });
    // Built by hand: the field's fill, a one-pixel border and "NONE" at x 4, baseline 16. Drawn
    // 290 wide into a 260-wide image, so the right border falls outside and the compared strip has
    // none.
    auto expected = juce::Image (juce::Image::ARGB, 260, 24, true);
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colour (0xff282626));
        g.fillRect (0, 0, 290, 24);
        g.setColour (juce::Colour (0xfffbffff));
        g.drawRect (0, 0, 290, 24, 1);
        g.setFont (juce::Font ("Arial", 14.0f, juce::Font::plain));
        g.setColour (juce::Colours::white);
        g.drawSingleLineText ("NONE", 4, 16);
    }

    // Exact per-pixel match; ASSERT stops at the first difference and reports its x and y.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 260; ++x)
            ASSERT_EQ (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (SetupPage, OkAsksForTheGlobalDumpSavesBothFilesAndCloses)
{
    rig.openSynthPorts();
    auto& p = page();
    ASSERT_TRUE (rig.waitUntilOnline());
    // Drains what was sent while going online, so only the OK button's output is compared below.
    rig.takeSent (3);

    // Deleted first, so their existence afterwards proves that OK wrote them.
    FileMan::settingsFile().deleteFile();
    FileMan::portSettingsFile().deleteFile();

    // The SafePointer turns null when the page is deleted.
    juce::Component::SafePointer<MIDI_Setup> watch (&p);
    mouse::click (p.getOkButton(), { 30, 9 });

    // OK sends exactly one five-byte SysEx message.
    EXPECT_EQ (rig.takeSent (3), std::vector<Bytes> { bytes ({ 0xf0, 0x01, 0x25, 0x0e, 0xf7 }) });
    EXPECT_TRUE (FileMan::settingsFile().existsAsFile());
    ASSERT_TRUE (FileMan::portSettingsFile().existsAsFile());
    // Input name, output name, a third "NONE" field and the SysEx mode "0", each followed by its
    // own separator character, \x0f through \x12.
    EXPECT_EQ (FileMan::portSettingsFile().loadFileAsString(),
               juce::String ("Port In 2\x0fPort Out 3\x10NONE\x11") + "0\x12");
    EXPECT_FALSE (rig.main().midiSetupShown);
    EXPECT_EQ (rig.main().getMidiSetup(), nullptr);
    // The page is deleted after the click returns, so the test pumps until the pointer clears.
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
}

TEST_F (SetupPage, SysexSizeMenuSetsTheStoredMode)
{
    auto& p = page();
    auto& label = p.getSysexSizeLabel();
    EXPECT_EQ (label.getText(), "256");

    // Menu id 2 is "SySex Size", which stores mode 1 (the id minus one).
    rig.menus.answerNext (2);
    mouse::click (label, { 50, 8 });
    ASSERT_TRUE (pumpUntil ([&] { return label.getText() == "SySex Size"; }));

    ASSERT_EQ (rig.menus.shown.size(), 1u);
    const auto& menu = rig.menus.shown[0];
    EXPECT_EQ (menu.target, &label);
    ASSERT_EQ (menu.items.size(), 2u);
    EXPECT_EQ (menu.items[0].id, 1);
    EXPECT_EQ (menu.items[0].text, "256");
    EXPECT_EQ (menu.items[1].id, 2);
    EXPECT_EQ (menu.items[1].text, "SySex Size");
    EXPECT_EQ (rig.ports().sysexSizeMode.load(), 1);

    // Dismissed: the label is written again from the mode, which stays.
    label.setText ("stale");
    mouse::click (label, { 50, 8 });
    ASSERT_TRUE (pumpUntil ([&] { return label.getText() == "SySex Size"; }));
    EXPECT_EQ (rig.ports().sysexSizeMode.load(), 1);

    // Closing the page stores the mode with the port names; a new page shows it.
    rig.main().qelbutClicked (EditorButtonId::midi);
    EXPECT_EQ (FileMan::portSettingsFile().loadFileAsString(), juce::String ("NONE\x0fNONE\x10NONE\x11") + "1\x12");
    EXPECT_EQ (rig.openSetupPage().getSysexSizeLabel().getText(), "SySex Size");

    // Id 1 brings back mode 0 and the "256" text.
    rig.menus.answerNext (1);
    mouse::click (rig.main().getMidiSetup()->getSysexSizeLabel(), { 50, 8 });
    ASSERT_TRUE (pumpUntil ([&] { return rig.ports().sysexSizeMode.load() == 0; }));
    EXPECT_EQ (rig.main().getMidiSetup()->getSysexSizeLabel().getText(), "256");
}

TEST_F (SetupPage, GlobalsOpensThePanelAndTwiceClosesItAtOnce)
{
    rig.openSynthPorts();
    auto& p = page();
    ASSERT_TRUE (rig.waitUntilOnline());
    rig.takeSent (3);

    mouse::click (p.getGlobalsButton(), { 30, 9 });
    // The panel is created at once in the click, with no message pumping.
    auto* panel = p.getGlobalPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (p.isGlobalPanelOpen());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (38, 285, 750, 280));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (panel->isAlwaysOnTop());
    // The panel covers the hint's area, so the hint is hidden while the panel is open.
    EXPECT_FALSE (p.getHintLabel().isVisible());

    // Opening asks for the synthesizer's current values.
    EXPECT_EQ (rig.takeSent (3), std::vector<Bytes> { bytes ({ 0xf0, 0x01, 0x25, 0x0e, 0xf7 }) });
    // Waits again because the request's reply arrives through the simulated synth.
    ASSERT_TRUE (rig.waitUntilOnline());
    // Control 0 shows the value the simulated synth reported.
    EXPECT_EQ (panel->getControl (0)->getValue(), SimulatedSynth::globalPattern (0));

    // A second press closes the panel within the click itself, with no timer left running.
    mouse::click (p.getGlobalsButton(), { 30, 9 });
    EXPECT_EQ (p.getGlobalPanel(), nullptr);
    EXPECT_FALSE (p.isGlobalPanelOpen());
    EXPECT_TRUE (p.getHintLabel().isVisible());
    EXPECT_FALSE (p.isTimerRunning());
}

TEST_F (SetupPage, ThePanelIsDeletedAMomentAfterItsCloseClickNeverInsideIt)
{
    auto& p = page();
    mouse::click (p.getGlobalsButton(), { 30, 9 });
    juce::Component::SafePointer<Global_Container> panel (p.getGlobalPanel());
    ASSERT_NE (panel, nullptr);

    const auto clicked = juce::Time::getMillisecondCounterHiRes();
    // The close box sits 20 pixels from the panel's right edge, 750 wide.
    mouse::click (*panel, { 750 - 20, 15 });

    // The click has returned; the panel still stands, the timer runs.
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (p.isGlobalPanelOpen());
    EXPECT_TRUE (p.isTimerRunning());

    ASSERT_TRUE (pumpUntil ([&] { return panel == nullptr; }, 2000));
    // Deletion waits for the page's timer; 99 rather than 100 leaves room for the counter's
    // rounding.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - clicked, 99.0);
    EXPECT_FALSE (p.isGlobalPanelOpen());
    EXPECT_TRUE (p.getHintLabel().isVisible());
    EXPECT_FALSE (p.isTimerRunning());

    // GLOBALS pressed again before the close box's moment has come: closed at
    // once, and the moment then finds nothing to close.
    mouse::click (p.getGlobalsButton(), { 30, 9 });
    // Close box pressed, starting the delayed close; GLOBALS then closes the panel at once.
    mouse::click (*p.getGlobalPanel(), { 750 - 20, 15 });
    mouse::click (p.getGlobalsButton(), { 30, 9 });
    EXPECT_EQ (p.getGlobalPanel(), nullptr);
    // Waits past the delay, so the pending tick must find no panel and must not close or reopen
    // one.
    pumpMessages (200);
    EXPECT_EQ (p.getGlobalPanel(), nullptr);
    EXPECT_TRUE (p.getHintLabel().isVisible());
}

TEST_F (SetupPage, ClosingThePageWithItsPanelOpenDeletesBoth)
{
    auto& p = page();
    mouse::click (p.getGlobalsButton(), { 30, 9 });
    juce::Component::SafePointer<Global_Container> panel (p.getGlobalPanel());
    juce::Component::SafePointer<MIDI_Setup> watch (&p);
    ASSERT_NE (panel, nullptr);

    rig.main().qelbutClicked (EditorButtonId::midi);
    // Both deletions happen after the call returns, so the test pumps until both pointers clear.
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr && panel == nullptr; }));

    // A change of a global now finds no panel.
    rig.state().setGlobalParameter (3, 1);
    pumpMessages (30);
}

// The words of the page as they are painted (read back from the glyphs drawn,
// with their baselines), its children's included: a misspelt, missing or
// misplaced label fails here.
TEST_F (SetupPage, PaintsItsLabelsTheChosenPortsAndTheAdvice)
{
    rig.openSynthPorts();
    auto& p = page();
    ASSERT_TRUE (rig.waitUntilOnline());

    // Each entry is a painted text with the x and baseline y where its glyphs are drawn.
    expectPaintedAt (p, { { "MIDI In Port", 60, 74 },
                          { "MIDI Out Port", 60, 124 },
                          { "SysEx Buffer Size:", 60, 184 },
                          { "Change only if receiving causes an error (Receiving SysEx).", 60, 204 },
                          { "Port In 2", 64, 96 },
                          { "Port Out 3", 64, 146 } });

    const auto texts = paintedTexts (p);
    const auto painted = [&] (const juce::String& text)
    {
        return std::find_if (texts.begin(), texts.end(), [&] (const PaintedText& t) { return t.text == text; });
    };

    // The children: status, SysEx size, buttons and every line of the advice, in its order.
    for (const char* text : { "DSI:  MOPHO DSK ON-LINE", "256", "OK", "GLOBALS" })
        EXPECT_NE (painted (text), texts.end()) << text;

    const char* const advice[] =
    {
        "Mopho global settings should be set manually as follows:", "MIDI Channel = All channels",
        "MIDI sysex send/receive = ON", "MIDI Controller Send = ON", "MIDI Controller Receive = ON",
        "Parameter send = NRPN", "Parameter Receive = ALL", "MIDI Out select = OUT",
    };

    // The baselines must strictly increase, so the advice lines are painted in their order, one
    // below the other.
    float lastBaseline = 0.0f;

    for (const char* line : advice)
    {
        const auto found = painted (line);
        ASSERT_NE (found, texts.end()) << line;
        EXPECT_GT (found->baseline.y, lastBaseline) << line;
        lastBaseline = found->baseline.y;
    }

    // With the global settings panel open the advice is not painted.
    p.toggleGlobalSettings();
    pumpMessages (20);
    EXPECT_FALSE (paintedStrings (p).contains (advice[0]));
}
