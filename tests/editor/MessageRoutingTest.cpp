/*
 * Drives the main editor component through its message routing, one behaviour per test. The
 * fixture opens an editor window on a test processor and waits for the opening's messages to be
 * delivered. Tests then post link-state messages as another thread would, click buttons by id, or
 * fire child pages' change messages. They check the page and overlay flags, the labels, the
 * repaint log and the outgoing MIDI log. Each post is followed by pumping the message loop,
 * because the routing happens only when queued messages are delivered.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/RepaintRecorder.h"
#include "support/ScriptedMenuRunner.h"
#include "editor/MainComp.h"
#include "editor/Global_Container.h"
#include "editor/GlbCont.h"
#include "editor/MIDI_Setup.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;

// How the main component routes the link state's messages, its children's
// buttons and their commands to the pages and overlays.
namespace
{
    struct RoutingFixture : ::testing::Test
    {
        // A throwaway editor is built and destroyed in an inner scope first, so the window the
        // tests use is never the first opening.
        RoutingFixture()
        {
            {
                EditorWindow first (*processor);   // later editors open without the about panel
            }

            window = std::make_unique<EditorWindow> (*processor);
            pumpMessages (20);                 // the opening's own messages are routed
        }

        ~RoutingFixture() override
        {
            // The editor is released inside the destructor body, before any member is destroyed,
            // so it never outlives the processor it was built on.
            window.reset();
        }

        MainComp& main() const               { return window->mainComp(); }
        MidiCntrState& state() const         { return processor->getState(); }

        // Posts one message as another thread would and lets the update route it.
        void post (int code, int a, int b, int c)
        {
            // Queues the message on the shared state, and the pump then delivers it, so the
            // expectations that follow see the routed result.
            state().postMessage (code, a, b, c);
            pumpMessages (20);
        }

        // Wraps the processor: the arrow operator reaches the processor itself, while the dot
        // operator reaches the wrapper's own members, such as the MIDI log.
        TestProcessor processor;
        std::unique_ptr<EditorWindow> window;
    };
}

//==============================================================================
TEST_F (RoutingFixture, StatusTextFollowsTheSynthesizerInTheTopBarAndTheSetupPage)
{
    auto& status = main().getAppBar()->getStatusLabel();

    post (MidiStateCode::synthOnline, 0, 0, 0);
    EXPECT_EQ (status.getText(), "DSI:  MOPHO DSK ON-LINE");
    post (MidiStateCode::synthOffline, 0, 0, 0);
    EXPECT_EQ (status.getText(), "OFF-LINE");

    // The setup page is created only by this click, so its status label can be fetched only
    // afterwards; from then on both labels must follow each message.
    main().qelbutClicked (EditorButtonId::midi);
    ASSERT_TRUE (main().midiSetupShown);
    auto& setupStatus = *main().getMidiSetup()->statusLabel;

    post (MidiStateCode::synthOnline, 0, 0, 0);
    EXPECT_EQ (status.getText(), "DSI:  MOPHO DSK ON-LINE");
    EXPECT_EQ (setupStatus.getText(), "DSI:  MOPHO DSK ON-LINE");
    post (MidiStateCode::synthOffline, 0, 0, 0);
    EXPECT_EQ (setupStatus.getText(), "OFF-LINE");
}

// globalChanged repaints the control of an open global settings panel; with
// the setup page closed it finds no page: nothing is created, repainted or sent.
TEST_F (RoutingFixture, AGlobalChangeWithTheSetupPageClosedChangesNothing)
{
    auto& editor = window->editor();
    // Records every repaint request on the editor, both its areas and its count, so both the
    // repaint and the absence of any repaint can be checked.
    const auto log = RepaintRecorder::attachTo (editor);

    main().qelbutClicked (EditorButtonId::midi);
    ASSERT_TRUE (main().midiSetupShown);
    main().getMidiSetup()->toggleGlobalSettings();
    pumpMessages (20);

    auto* control = main().getMidiSetup()->getGlobalPanel()->getControl (3);
    ASSERT_NE (control, nullptr);
    // Converts the control's bounds into editor coordinates, because the recorder logs areas
    // relative to the editor.
    const auto controlArea = editor.getLocalArea (control, control->getLocalBounds());
    log->clear();
    post (MidiStateCode::globalChanged, 0, 0, 3);
    EXPECT_TRUE (log->areas.containsRectangle (controlArea)) << "the open panel's control repaints";

    // A second "MIDI" click closes the page; the pump lets its deferred deletion run before the
    // null check.
    main().qelbutClicked (EditorButtonId::midi);
    ASSERT_FALSE (main().midiSetupShown);
    pumpMessages (20);
    ASSERT_EQ (main().getMidiSetup(), nullptr);

    // Snapshots the status text, the child count and every global value, and clears both logs, so
    // any side effect of the message shows up as a difference.
    const auto status = main().getAppBar()->getStatusLabel().getText();
    const int children = main().getNumChildComponents();
    std::vector<int> globals;

    for (const auto& g : state().globals)
        globals.push_back (g.load());
    processor.midiLog->clear();
    log->clear();

    post (MidiStateCode::globalChanged, 0, 0, 3);

    EXPECT_FALSE (main().midiSetupShown);
    EXPECT_EQ (main().getMidiSetup(), nullptr);
    EXPECT_EQ (main().getNumChildComponents(), children);
    EXPECT_EQ (main().getAppBar()->getStatusLabel().getText(), status);
    EXPECT_EQ (log->requests, 0) << "nothing is repainted";
    EXPECT_TRUE (processor.midiLog->copy().empty()) << "nothing is sent";

    // Compares the globals one by one and streams the index, so a failure names which global
    // moved.
    for (size_t i = 0; i < globals.size(); ++i)
        EXPECT_EQ ((int) state().globals[i].load(), globals[i]) << i;
}

TEST_F (RoutingFixture, TransferProgressNamesBankAndProgramUntilTheTransferFinishes)
{
    // Starting a bank receive creates the progress overlay that the progress messages update.
    main().startTransfer (TransferMode::receiveBank, 1);
    auto* overlay = main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);

    struct Case { int bank, program; const char* text; };
    // The text is a bank letter and the program plus one, while the value stays the raw program:
    // bank 1 with program 16 gives "B:17", and bank 0 with program 127 gives "A:128".
    const Case cases[] = { { 1, 16, "B:17" }, { 0, 127, "A:128" }, { 2, 0, "C:1" } };

    for (const auto& c : cases)
    {
        post (MidiStateCode::transferProgress, 0, c.bank, c.program);
        EXPECT_EQ (overlay->getText(), c.text);
        EXPECT_EQ (overlay->getValue(), c.program);
    }

    post (MidiStateCode::transferFinished, 0, 0, 0);
    // The finish message removes the overlay and clears all three transfer flags on the state.
    EXPECT_EQ (main().getProgressOverlay(), nullptr);
    EXPECT_FALSE (state().transferActive.load());
    EXPECT_FALSE (state().receivingBanks.load());
    EXPECT_EQ (state().transferMode.load(), TransferMode::none);

    // Stale progress after the end finds no overlay.
    post (MidiStateCode::transferProgress, 0, 1, 5);
    EXPECT_EQ (main().getProgressOverlay(), nullptr);
}

TEST_F (RoutingFixture, IncomingWheelsMoveTheDrawersWheelsAndSendNothing)
{
    // The MIDI log is cleared so the final check proves that moving the wheels from incoming data
    // sends nothing back out.
    auto& drawer = *main().getKeyboardDrawer();
    processor.midiLog->clear();

    struct Case { int code, controller, value, expectedPitch, expectedMod; };
    // The pitch wheel shows the bend divided by 128 and truncated: 8192 gives 64, and 16383 gives
    // 127. Only controller 1 moves the modulation wheel, so the controller 2 row keeps the earlier
    // 100.
    const Case cases[] =
    {
        { MidiStateCode::pitchBend, 0, 8192,  64,  0 },
        { MidiStateCode::pitchBend, 0, 16383, 127, 0 },
        { MidiStateCode::pitchBend, 0, 0,     0,   0 },
        { MidiStateCode::modWheel,  1, 100,   0,   100 },
        { MidiStateCode::modWheel,  2, 30,    0,   100 },   // not the modulation wheel
    };

    for (const auto& c : cases)
    {
        post (c.code, 0, c.controller, c.value);
        EXPECT_EQ (drawer.pitchWheel->getValue(), c.expectedPitch) << c.value;
        EXPECT_EQ (drawer.modWheel->getValue(), c.expectedMod) << c.value;
    }

    EXPECT_TRUE (processor.midiLog->copy().empty());
}

TEST_F (RoutingFixture, SequencerStepsFollowTheirParameters)
{
    auto& page = *main().getSequencerPage();

    // The expected steps fit index = 120 + 16 × track + step. For example, 183 = 120 + 48 + 15
    // lands on track 3, step 15, and 152 lands on track 2, step 0.
    post (MidiStateCode::parameterChanged, 0, 130, 77);
    post (MidiStateCode::parameterChanged, 0, 183, 126);
    post (MidiStateCode::parameterChanged, 0, 152, 5);
    EXPECT_EQ (page.getTrack (0)->getStep (10), 77);
    EXPECT_EQ (page.getTrack (3)->getStep (15), 126);
    EXPECT_EQ (page.getTrack (2)->getStep (0), 5);

    // Names and the unused indices reach no step.
    for (int index : { 119, 184, 199 })
        post (MidiStateCode::parameterChanged, 0, index, 99);

    // Checks all 64 steps, since none was ever given 99 except by the out-of-range posts.
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 16; ++s)
            EXPECT_NE (page.getTrack (t)->getStep (s), 99) << t << " " << s;
}

TEST_F (RoutingFixture, ButtonsToggleTheirOverlaysAndSwitchPages)
{
    auto& m = main();

    m.qelbutClicked (EditorButtonId::bank);
    EXPECT_TRUE (m.bankPageShown);
    m.qelbutClicked (EditorButtonId::bank);
    EXPECT_FALSE (m.bankPageShown);

    // The bank page's "OK" closes it.
    m.qelbutClicked (EditorButtonId::bank);
    // Fires the button's listeners directly, which is the same as a click without any mouse
    // events.
    m.getBankPage()->okButton->notifyListeners();
    EXPECT_FALSE (m.bankPageShown);

    // "SEQUENCER" and "PROGRAM" switch the page.
    m.getEditorPage()->sequencerButton->notifyListeners();
    EXPECT_EQ (m.getPageCode(), MainComp::sequencerPageCode);
    m.getSequencerPage()->programButton->notifyListeners();
    EXPECT_EQ (m.getPageCode(), MainComp::editorPageCode);

    // While the write dialog is open "MIDI" does nothing; "WRITE" toggles it.
    m.qelbutClicked (EditorButtonId::write);
    ASSERT_TRUE (m.writeDialogOpen);
    m.qelbutClicked (EditorButtonId::midi);
    EXPECT_FALSE (m.midiSetupShown);
    m.qelbutClicked (EditorButtonId::write);
    EXPECT_FALSE (m.writeDialogOpen);

    m.qelbutClicked (EditorButtonId::midi);
    EXPECT_TRUE (m.midiSetupShown);
    m.qelbutClicked (EditorButtonId::midi);
    EXPECT_FALSE (m.midiSetupShown);

    // "PREF" and unknown ids change nothing.
    m.qelbutClicked (EditorButtonId::pref);
    // An id that matches no button must fall through without touching any flag.
    m.qelbutClicked (12345);
    EXPECT_FALSE (m.bankPageShown || m.midiSetupShown || m.writeDialogOpen);
}

TEST_F (RoutingFixture, RecvAsksTheSynthesizerForItsEditBuffer)
{
    // An output port must be open for the request to reach the MIDI log.
    state().selectOutputPort (1);
    processor.midiLog->clear();

    main().qelbutClicked (EditorButtonId::receive);

    const auto sent = processor.midiLog->copy();
    // Exactly one message goes out. Its raw bytes are widened to ints so the comparison prints
    // readable values on failure.
    ASSERT_EQ (sent.size(), 1u);
    const auto* raw = sent[0].getRawData();
    EXPECT_EQ (std::vector<int> (raw, raw + sent[0].getRawDataSize()), (std::vector<int> { 0xf0, 0x01, 0x25, 0x06, 0xf7 }));
}

TEST_F (RoutingFixture, CategoryChosenOnTheProgramDisplayIsStoredSentAndShown)
{
    // The scripted runner stands in for the popup menu: it records each menu shown and returns the
    // answer queued before it.
    ScriptedMenuRunner menus;
    state().setMenuRunner (&menus);
    state().selectOutputPort (1);
    processor.midiLog->clear();

    auto& lcd = *main().getEditorPage()->lcd;
    // The answer is chosen by item text. "Keys" is expected to become category 1, which is stored
    // in preset byte 117 and shown on the display.
    menus.answerNextWithText ("Keys");
    lcd.clickZone = LcdClickZone::category;
    lcd.sendSynchronousChangeMessage();
    pumpMessages (50);

    ASSERT_EQ (menus.shown.size(), 1u);
    EXPECT_EQ (processor->getHostPresetBank().getCurrentByte (117), 1);
    EXPECT_EQ (lcd.category, 1);
    EXPECT_EQ (lcd.categoryName, "Keys");
    // The host gesture on byte 117 must be closed again once the change is made.
    EXPECT_FALSE (processor->isGestureOpen (117));

    // The NRPN of byte 117 went out.
    const auto sent = processor.midiLog->copy();
    ASSERT_FALSE (sent.empty());
    EXPECT_TRUE (sent[0].isController());

    // A dismissed menu changes nothing; the name line opens nothing.
    menus.answerNext (0);
    lcd.sendSynchronousChangeMessage();
    pumpMessages (50);
    EXPECT_EQ (processor->getHostPresetBank().getCurrentByte (117), 1);

    lcd.clickZone = LcdClickZone::nameLine;
    lcd.sendSynchronousChangeMessage();
    pumpMessages (50);
    // Two menus in total: the dismissed one counts, while the name-line click shows none.
    EXPECT_EQ (menus.shown.size(), 2u);

    // Detaches the local runner before it goes out of scope, so the state keeps no dangling
    // pointer.
    state().setMenuRunner (nullptr);
}

TEST_F (RoutingFixture, SetupPageCommandsOpenAndCloseThePorts)
{
    auto& m = main();
    m.qelbutClicked (EditorButtonId::midi);
    auto& page = *m.getMidiSetup();

    // The page reads its pending command and index when its change message fires. Sending it
    // synchronously makes the effects visible without pumping.
    page.pendingCommand = MidiSetupCommand::outputChosen;
    page.pendingIndex = 1;
    page.sendSynchronousChangeMessage();
    EXPECT_TRUE (state().getPortControl()->isOutputOpen());
    EXPECT_TRUE (page.outputOpen);
    EXPECT_EQ (page.selectedOutput, 1);

    page.pendingIndex = 0;   // "NONE"
    page.sendSynchronousChangeMessage();
    EXPECT_FALSE (state().getPortControl()->isOutputOpen());
    EXPECT_FALSE (page.outputOpen);
    EXPECT_EQ (page.selectedOutput, 0);

    // "OK" closes the page; it is deleted once the callback has returned.
    juce::Component::SafePointer<MIDI_Setup> watch (&page);
    page.pendingCommand = MidiSetupCommand::ok;
    page.sendSynchronousChangeMessage();
    EXPECT_FALSE (m.midiSetupShown);
    EXPECT_EQ (m.getMidiSetup(), nullptr);
    // The safe pointer turns null only when the page is really deleted, which happens after the
    // callback returns.
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
}

TEST_F (RoutingFixture, OneTrackAloneMovesTheEditorPageAwayAndBack)
{
    auto& m = main();
    auto& page = *m.getSequencerPage();
    // The single-track command is tested from the sequencer page, so that page is shown first.
    m.setPage (MainComp::sequencerPageCode);

    page.pendingCommand = SeqPanelCommand::singleTrack;
    page.pendingTrack = 2;
    page.sendSynchronousChangeMessage();
    // The editor page is parked off-screen at x = -2000 and hidden, rather than deleted.
    EXPECT_EQ (m.getEditorPage()->getPosition(), juce::Point<int> (-2000, 23));
    EXPECT_FALSE (m.getEditorPage()->isVisible());
    EXPECT_TRUE (page.singleTrack);

    // The page is reset to all tracks before the command is routed, and the editor page comes back
    // at (680, 223).
    page.showAllTracks();
    page.pendingCommand = SeqPanelCommand::allTracks;
    page.sendSynchronousChangeMessage();
    EXPECT_TRUE (m.getEditorPage()->isVisible());
    EXPECT_EQ (m.getEditorPage()->getPosition(), juce::Point<int> (680, 223));
}

TEST_F (RoutingFixture, BankPageTogglesUseLoadedDataOnlyWhileShown)
{
    auto& m = main();
    auto& page = *m.getBankPage();
    page.pendingCommand = BankPageCommand::toggleUseLoadedData;

    // With the bank page hidden the toggle is ignored, so the flag stays false.
    page.sendSynchronousChangeMessage();
    EXPECT_FALSE (processor->useLoadedData.load());

    // Showing the page makes each later toggle flip the flag: first to true, then back to false.
    m.qelbutClicked (EditorButtonId::bank);
    page.sendSynchronousChangeMessage();
    EXPECT_TRUE (processor->useLoadedData.load());
    page.sendSynchronousChangeMessage();
    EXPECT_FALSE (processor->useLoadedData.load());
}

TEST_F (RoutingFixture, LibrarianWindowButtonsMinimiseAndHideIt)
{
    auto& m = main();
    m.openLibrarian();
    auto* window = m.getLibrarian();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isVisible());

    // Only its own window-button strip is heard.
    m.windowButtonPressed (&m, WindowButtonCode::hide);
    EXPECT_TRUE (window->isVisible());

    m.windowButtonPressed (&window->getContent().getWindowButtons(), WindowButtonCode::hide);
    EXPECT_FALSE (window->isVisible());
    // Hiding keeps the same window, and the next open shows it again instead of creating another.
    EXPECT_EQ (m.getLibrarian(), window);

    m.openLibrarian();
    EXPECT_TRUE (window->isVisible());
}

TEST_F (RoutingFixture, RecallRefreshesEveryPageFromTheEditBuffer)
{
    auto& bank = processor->getHostPresetBank();
    // The trailing spaces are part of the stored name. The display is compared against what the
    // bank returns, not against this literal.
    bank.setCurrentName ("Recalled Sound  ");

    main().qelbutClicked (EditorButtonId::recallEditBuffer);
    pumpMessages (20);

    EXPECT_EQ (main().getEditorPage()->lcd->name, bank.getCurrentName());
}
