/*
 * Tests of the main editor component: it opens at the size and settings the processor holds, lays
 * its pages out from the editor width, routes queued state messages and commands in posting order,
 * and opens, blocks and closes its overlays and the librarian window. RecordingMainComp sits
 * between the queue and MainComp, recording each button id and state word before passing it on, so
 * tests can compare what arrived with what was posted. Most tests build a TestProcessor, open an
 * EditorWindow or host the component on a DesktopHost, pump messages, then read the processor's
 * shared state and MIDI log. Listeners must be gone once an editor is deleted, which several tests
 * check by posting afterwards and finding the queue empty.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ScriptedMenuRunner.h"
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "synth/FileMan.h"
#include "synth/RavlexAudioProcessor.h"
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace testing_support;

namespace
{
    // The main component with its two routing hooks recorded.
    struct RecordingMainComp : MainComp
    {
        using MainComp::MainComp;

        // Records the id before the base class acts on it, so the list keeps the click order even
        // when the base class opens a menu.
        void qelbutClicked (int id) override
        {
            ids.push_back (id);
            MainComp::qelbutClicked (id);
        }

        // Records every word in routing order; codesOf and MidiStateMessage::b read its fields
        // back out.
        void handleMidiStateMessage (juce::uint64 word) override
        {
            words.push_back (word);
            MainComp::handleMidiStateMessage (word);
        }

        // Filled on the message thread only; tests clear words after the first update so later
        // counts cover just their own posts.
        std::vector<int> ids;
        std::vector<juce::uint64> words;
    };

    // Keeps order and duplicates: one code per word, and an empty list gives an empty list.
    std::vector<int> codesOf (const std::vector<juce::uint64>& words)
    {
        std::vector<int> codes;

        for (auto w : words)
            codes.push_back (MidiStateMessage::code (w));

        return codes;
    }

    // True as soon as one sysex matches the whole list byte for byte, framing included; other
    // messages are skipped, and a longer or shorter sysex never matches.
    bool sentSysex (const std::vector<juce::MidiMessage>& messages, std::initializer_list<int> bytes)
    {
        const std::vector<int> wanted (bytes);

        for (const auto& m : messages)
        {
            if (! m.isSysEx())
                continue;

            const auto* raw = m.getRawData();
            // Widened to int so the comparison with the wanted ints is element by element.
            std::vector<int> have (raw, raw + m.getRawDataSize());

            if (have == wanted)
                return true;
        }

        return false;
    }

    // A processor whose first editor was opened and closed already.
    struct SecondEditorFixture : ::testing::Test
    {
        // The first window lives only inside this scope, so it is opened and closed before any
        // test body opens its own.
        SecondEditorFixture()
        {
            EditorWindow first (*processor);
        }

        // Initialised before the constructor body runs, so the first editor has a processor to
        // attach to.
        TestProcessor processor;
    };
}

//==============================================================================
TEST_F (SecondEditorFixture, OpensAtTheProcessorsSizeWithEveryPart)
{
    EditorWindow window (*processor);
    auto& editor = window.editor();
    auto& main = window.mainComp();

    // Default size 1148 x 700; the 16 px corner sits at 1148 - 16 = 1132 and 700 - 16 = 684.
    EXPECT_EQ (editor.getWidth(), 1148);
    EXPECT_EQ (editor.getHeight(), 700);
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, 1148, 700));
    EXPECT_EQ (editor.getCorner().getBounds(), juce::Rectangle<int> (1132, 684, 16, 16));

    // The host may resize the editor too, within the corner's limits and the page's proportions.
    EXPECT_TRUE (editor.isResizable());
    // Host resizes and corner drags go through this same constrainer.
    EXPECT_EQ (editor.getConstrainer(), &editor.getBoundsConstrainer());

    auto& limits = editor.getBoundsConstrainer();
    // Both limits keep the 1148 / 700 ratio: the maximum is 1.2 times the default (1377.6
    // truncated to 1377, and 840); the minimum 452 x 276 is about 0.39 of it.
    EXPECT_EQ (limits.getMinimumWidth(), 452);
    EXPECT_EQ (limits.getMinimumHeight(), 276);
    EXPECT_EQ (limits.getMaximumWidth(), 1377);
    EXPECT_EQ (limits.getMaximumHeight(), 840);
    EXPECT_DOUBLE_EQ (limits.getFixedAspectRatio(), 1148.0 / 700.0);
    // The tooltip window is not a child of the editor or of any other component.
    EXPECT_EQ (editor.getTooltipWindow().getParentComponent(), nullptr);

    EXPECT_EQ (main.getPageCode(), MainComp::editorPageCode);
    EXPECT_TRUE (main.getEditorPage()->isVisible());
    EXPECT_FALSE (main.getSequencerPage()->isVisible());
    EXPECT_FALSE (main.getMagnifiedView()->isVisible());
    EXPECT_FALSE (main.getBankPage()->isVisible());
    EXPECT_TRUE (main.getKeyboardDrawer()->isVisible());
    EXPECT_TRUE (main.getKeyboardDrawer()->isAlwaysOnTop());
    EXPECT_EQ (main.getAppBar()->getChannelLabel().getText(), "Chan: 1");
    // The shared editorOpen flag is set while an editor exists.
    EXPECT_TRUE (processor->getState().editorOpen.load());

    // The program display shows the edit buffer.
    auto& lcd = *main.getEditorPage()->lcd;
    // The display takes its name and category from the host preset bank; the category comes from
    // byte 117 through ParDes::categoryName.
    EXPECT_EQ (lcd.numberText, "A:001");
    EXPECT_EQ (lcd.name, processor->getHostPresetBank().getCurrentName());
    EXPECT_EQ (lcd.categoryName, ParDes::categoryName (processor->getHostPresetBank().getCurrentByte (117)));
}

// Pages scale with the width; the top bar keeps its pixels (an editor
// narrower than they need draws it smaller, see EditorSizeTest).
TEST_F (SecondEditorFixture, LayoutFollowsTheEditorWidth)
{
    struct Case { int w, h; };
    // The default, exactly half, the widest and narrowest limits, and 975 x 595, the narrowest
    // width at which the status label is checked.
    const Case cases[] = { { 1148, 700 }, { 574, 350 }, { 975, 595 }, { 1377, 840 }, { 452, 276 } };

    EditorWindow window (*processor);
    auto& main = window.mainComp();
    auto& state = processor->getState();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        window.editor().setSize (c.w, c.h);

        // The closed drawer's 20-unit handle ends at the page's bottom.
        const float s = (float) c.w / 1148.0f;
        // For 574 x 350: s = 0.5, the handle is 10 px, so k = 340; the drawer is 574 x 86 at y 340
        // and the editor page spans y 23 to 340, 317 high.
        const int k = c.h - (int) (20.0f * s);

        // Scale, size and settings 6 and 7 all follow each resize, so they are written when the
        // size changes, not only when the editor closes.
        EXPECT_FLOAT_EQ (processor->guiScale.load(), s);
        EXPECT_EQ (processor->editorWidth.load(), c.w);
        EXPECT_EQ (processor->editorHeight.load(), c.h);
        EXPECT_EQ (state.getSetting (6), juce::String (c.w));
        EXPECT_EQ (state.getSetting (7), juce::String (c.h));

        EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        // Converted into main's float coordinates because the bar may be drawn scaled; its right
        // edge and 23 px bottom must match within 1 px.
        const auto bar = main.getLocalArea (main.getAppBar(), main.getAppBar()->getLocalBounds().toFloat());
        EXPECT_NEAR (bar.getRight(), (float) c.w, 1.0f);
        EXPECT_NEAR (bar.getBottom(), 23.0f, 1.0f);
        EXPECT_EQ (bar.getPosition(), juce::Point<float>());
        // These local bounds are the same at every width in the cases.
        EXPECT_EQ (main.getAppBar()->findButton (EditorButtonId::midi)->getBounds(), juce::Rectangle<int> (58, 2, 50, 18));
        EXPECT_EQ (main.getAppBar()->findButton (EditorButtonId::write)->getBounds(), juce::Rectangle<int> (376, 2, 50, 18));

        // Where the whole status text fits after it (TopBarNoLongerCutsOffTheStatusOrTheChannelLabel).
        if (c.w >= 975)
            EXPECT_EQ (main.getAppBar()->getStatusLabel().getBounds(), juce::Rectangle<int> (564, 2, 300, 15));

        // Drawer width and height scale with s and are truncated to int, as are the display's
        // bounds below.
        EXPECT_EQ (main.getKeyboardDrawer()->getBounds(), juce::Rectangle<int> (0, k, (int) (1148.0f * s), (int) (172.0f * s)));
        EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (0, 23, c.w, k - 23));
        EXPECT_FLOAT_EQ (main.getEditorPage()->getScale(), s);
        EXPECT_EQ (main.getEditorPage()->lcd->getBounds(),
                   juce::Rectangle<int> ((int) (674.0f * s), (int) (90.0f * s), (int) (180.0f * s), (int) (43.0f * s)));
        // The corner stays 16 px square at the bottom right whatever the size.
        EXPECT_EQ (window.editor().getCorner().getBounds(), juce::Rectangle<int> (c.w - 16, c.h - 16, 16, 16));
    }
}

TEST_F (SecondEditorFixture, SequencerPageShowsTheEditorPageInMiniature)
{
    EditorWindow window (*processor);
    auto& main = window.mainComp();

    // The sequencer page fills the 657 px between the 23 px bar and the drawer's 20 px handle: 23
    // + 657 + 20 = 700.
    main.setPage (MainComp::sequencerPageCode);
    EXPECT_TRUE (main.getSequencerPage()->isVisible());
    EXPECT_EQ (main.getSequencerPage()->getBounds(), juce::Rectangle<int> (0, 23, 1148, 657));
    // The miniature is 456 px wide, so its scale is 456 / 1148 = 0.39721254.
    EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (680, 223, 456, 264));
    EXPECT_FLOAT_EQ (main.getEditorPage()->getScale(), 0.39721254f);
    EXPECT_TRUE (main.getEditorPage()->isVisible());

    // With one track shown large the miniature stays where it is and is not rescaled.
    main.getSequencerPage()->singleTrack = true;
    // With singleTrack on, layoutPages leaves the scale the test set here untouched.
    main.getEditorPage()->setScale (1.0f);
    main.layoutPages();
    EXPECT_FLOAT_EQ (main.getEditorPage()->getScale(), 1.0f);

    // Cleared before going back, so setPage lays the editor page out at full size and scale 1.
    main.getSequencerPage()->singleTrack = false;
    main.setPage (MainComp::editorPageCode);
    EXPECT_FALSE (main.getSequencerPage()->isVisible());
    EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (0, 23, 1148, 657));
    EXPECT_FLOAT_EQ (main.getEditorPage()->getScale(), 1.0f);
}

// The corner resizes between the limits, at the page's proportions; the
// next editor opens at the size left.
// (Drags of the corner to every shape and beyond the limits: EditorSizeTest.)
TEST_F (SecondEditorFixture, CornerDraggedSizeIsTheNextEditorsSize)
{
    EditorWindow window (*processor);

    // Drags the corner's centre to (566, 342), 8 px inside 574 x 350, so the editor ends at
    // exactly half size.
    mouse::drag (window.editor(), window.editor().getCorner().getBounds().getCentre(), { 566, 342 }, 6);
    ASSERT_EQ (window.editor().getWidth(), 574);
    EXPECT_FLOAT_EQ (processor->guiScale.load(), 0.5f);

    // The top bar across the editor's width (drawn smaller at this width: its
    // labels need more, see EditorSizes.TopBarNoLongerCutsOffTheStatusOrTheChannelLabel).
    auto& main = window.mainComp();
    const auto bar = main.getLocalArea (main.getAppBar(), main.getAppBar()->getLocalBounds().toFloat());
    EXPECT_EQ (bar.getPosition(), juce::Point<float>());
    EXPECT_NEAR (bar.getRight(), 574.0f, 1.0f);
    EXPECT_NEAR (bar.getBottom(), 23.0f, 1.0f);

    // Width and height are kept as text settings, and the next editor below opens at them.
    EXPECT_EQ (processor->getState().getSetting (6), "574");
    EXPECT_EQ (processor->getState().getSetting (7), "350");

    window.close();
    EditorWindow next (*processor);
    EXPECT_EQ (next.editor().getWidth(), 574);
    EXPECT_EQ (next.editor().getHeight(), 350);
    EXPECT_FLOAT_EQ (processor->guiScale.load(), 0.5f);
    // This later opening does not show the about panel.
    EXPECT_FALSE (next.mainComp().aboutShown);
}

//==============================================================================
// The main component listens for key commands before it asks whether the
// synthesizer is on line, so the answer is queued for it; it listens for
// messages afterwards and routes everything queued in posting order.
TEST (MainComp, DrainsTheQueueInPostingOrderFromTheFirstUpdate)
{
    TestProcessor processor;
    auto& state = processor->getState();
    DesktopHost host (1148, 700);
    RecordingMainComp main (*processor);
    host.addAndMakeVisible (main);

    // The synthOffline answer was queued before MainComp listened for messages, and still arrives
    // on the first update; 2000 ms is the waiting limit.
    ASSERT_TRUE (pumpUntil ([&] { return ! main.words.empty(); }, 2000));
    EXPECT_EQ (codesOf (main.words), std::vector<int> { MidiStateCode::synthOffline });
    main.words.clear();

    // A burst from another thread arrives whole and in order.
    std::thread poster ([&state]
    {
        // One thread posts all 201 before join, so the posting order is fixed: 200 parameter words
        // with b = i, then one command.
        for (int i = 0; i < 200; ++i)
            state.postMessage (MidiStateCode::parameterChanged, 0, i % 200, i % 128);

        state.postCommand (7);
    });
    poster.join();

    // All 201 must arrive, none dropped or merged, the command last.
    ASSERT_TRUE (pumpUntil ([&] { return main.words.size() == 201; }, 2000));

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (MidiStateMessage::b (main.words[(size_t) i]), i % 200);

    EXPECT_EQ (MidiStateMessage::code (main.words.back()), MidiStateCode::keyCommand);
    main.showAboutPanel (false, 0);
}

TEST (MainComp, LeavesBothListenerListsWhenDeleted)
{
    TestProcessor processor;
    auto& state = processor->getState();

    {
        // Posted while the editor lives, so it is queued for it; leaving the scope deletes the
        // editor.
        EditorWindow window (*processor);
        state.postMessage (MidiStateCode::synthOnline, 0, 0, 0);
    }

    // Nobody listens: nothing is queued.
    state.postMessage (MidiStateCode::synthOnline, 0, 0, 0);
    state.postCommand (3);
    // An empty queue after a message and a command shows MainComp left both the message and the
    // command listener lists.
    EXPECT_TRUE (state.takeMessages().isEmpty());
}

TEST (MainComp, AsksForTheGlobalDumpAtEveryOpening)
{
    TestProcessor processor;
    auto& state = processor->getState();
    // An open output port lets the request be sent and logged.
    state.selectOutputPort (1);
    ASSERT_TRUE (state.getPortControl()->isOutputOpen());

    for (int opening = 0; opening < 2; ++opening)
    {
        // Cleared each time, so the request must come from this opening and not the previous one.
        processor.midiLog->clear();
        EditorWindow window (*processor);
        EXPECT_TRUE (sentSysex (processor.midiLog->copy(), { 0xf0, 0x01, 0x25, 0x0e, 0xf7 })) << opening;
        // Opening alone does not mark the synthesizer on line.
        EXPECT_FALSE (state.synthOnline.load());
    }
}

TEST (MainComp, TopBarButtonsRaiseTheirIds)
{
    TestProcessor processor;
    ScriptedMenuRunner menus;   // EDIT, FILE and Send open their menus
    processor->getState().setMenuRunner (&menus);
    DesktopHost host (1148, 700);
    RecordingMainComp main (*processor);
    host.addAndMakeVisible (main);
    main.showAboutPanel (false, 0);
    pumpMessages (10);

    auto& bar = *main.getAppBar();
    // Each id must be raised once, in this click order, through qelbutClicked.
    const int expected[] = { 77, 99, 75, 73, 701, 71, 969 };

    for (int id : expected)
    {
        auto* button = bar.findButton (id);
        ASSERT_NE (button, nullptr) << id;
        mouse::click (*button, button->getLocalBounds().getCentre());
    }

    EXPECT_EQ (main.ids, std::vector<int> (std::begin (expected), std::end (expected)));

    // "PREF" lies above the bar: no point of the bar reaches it.
    auto* pref = bar.findButton (EditorButtonId::pref);
    // At y -100 the button lies wholly above the bar's local area.
    EXPECT_EQ (pref->getBounds(), juce::Rectangle<int> (217, -100, 50, 18));
    EXPECT_FALSE (pref->isShowing() && bar.getLocalBounds().intersects (pref->getBounds()));
    processor->getState().setMenuRunner (nullptr);
}

TEST (MainComp, MenuButtonAndChannelLabelSendChangeMessages)
{
    TestProcessor processor;
    ScriptedMenuRunner menus;   // the channel label opens the channel menu
    processor->getState().setMenuRunner (&menus);
    DesktopHost host (1148, 700);
    RecordingMainComp main (*processor);
    host.addAndMakeVisible (main);
    main.showAboutPanel (false, 0);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } menuCount, channelCount;

    auto& bar = *main.getAppBar();
    bar.getMenuButton().addChangeListener (&menuCount);
    bar.getChannelLabel().addChangeListener (&channelCount);
    // The menu button reaches 4 px above the bar and is 36 px tall.
    EXPECT_EQ (bar.getMenuButton().getBounds(), juce::Rectangle<int> (10, -4, 36, 36));

    // Any mouse button, on its release; the message arrives afterwards.
    mouse::click (bar.getMenuButton(), { 18, 15 }, juce::ModifierKeys::rightButtonModifier);
    // Nothing right after the click: the change message arrives only once messages are pumped.
    EXPECT_EQ (menuCount.count, 0);
    pumpMessages (20);
    EXPECT_EQ (menuCount.count, 1);
    // After a right click the button's command is the one that opens the librarian.
    EXPECT_EQ (bar.getMenuButton().getCommand(), AppSetBarBut::openLibrarianCommand);

    // A click at x 0 sends no message; the one at x 30 below sends exactly one.
    mouse::click (bar.getChannelLabel(), { 0, 7 });
    pumpMessages (20);
    EXPECT_EQ (channelCount.count, 0);
    mouse::click (bar.getChannelLabel(), { 30, 7 });
    pumpMessages (20);
    EXPECT_EQ (channelCount.count, 1);

    bar.getMenuButton().removeChangeListener (&menuCount);
    bar.getChannelLabel().removeChangeListener (&channelCount);
    processor->getState().setMenuRunner (nullptr);
}

//==============================================================================
TEST (MainComp, ConnectionCheckOpensOnlyWithoutUsableSettings)
{
    // A settings file too short to hold any value.
    clearSettingsFolder();
    ASSERT_TRUE (FileMan::settingsFile().create().wasOk());
    // Five bytes, too short for any value, so the processor must reset its settings.
    ASSERT_TRUE (FileMan::settingsFile().replaceWithText ("12345"));

    TestProcessor processor (false);
    auto& state = processor->getState();
    ASSERT_TRUE (state.settingsReset.load());

    // The first opening's about panel is left out: when it closes itself
    // after two seconds it ends a check whose search has ended (as the third
    // editor shows below), and a loaded machine can take that long to show
    // the first editor.
    state.editorShownOnce = true;

    {
        EditorWindow first (*processor);
        // The first editor with reset settings opens the connection check above its other parts.
        ASSERT_NE (first.mainComp().getConnectionCheck(), nullptr);
        EXPECT_TRUE (first.mainComp().getConnectionCheck()->isAlwaysOnTop());
        // Without any MIDI input there is no pair to search: it ends at once.
        EXPECT_TRUE (pumpUntil ([&]
        {
            auto* check = first.mainComp().getConnectionCheck();
            return check != nullptr && check->isNotConnected();
        }));
        // The scanning mark stays set while the check is open.
        EXPECT_TRUE (state.scanning.load());
    }

    // Closed while its check was open: the next editor only clears the mark.
    EXPECT_TRUE (state.scanning.load());
    {
        EditorWindow second (*processor);
        // Seeing the mark from a check that was closed early, this editor opens none and clears
        // the mark.
        EXPECT_EQ (second.mainComp().getConnectionCheck(), nullptr);
        EXPECT_FALSE (state.scanning.load());
    }

    {
        EditorWindow third (*processor);
        // The settings are still reset, so the check opens again.
        EXPECT_NE (third.mainComp().getConnectionCheck(), nullptr);

        // Once its search has ended, closing the about panel ends the check too.
        EXPECT_TRUE (pumpUntil ([&]
        {
            auto* check = third.mainComp().getConnectionCheck();
            return check != nullptr && ! check->isSearching();
        }, 5000));
        // Showing and then hiding the about panel ends a check whose search has finished.
        third.mainComp().showAboutPanel (true, 0);
        third.mainComp().showAboutPanel (false, 0);
        EXPECT_EQ (third.mainComp().getConnectionCheck(), nullptr);
        EXPECT_FALSE (state.scanning.load());
    }

    // With usable settings no check opens.
    processor.processor.reset();
    TestProcessor restarted (false);
    ASSERT_FALSE (restarted->getState().settingsReset.load());
    EditorWindow window (*restarted);
    EXPECT_EQ (window.mainComp().getConnectionCheck(), nullptr);
    EXPECT_FALSE (restarted->getState().scanning.load());
}

//==============================================================================
TEST (MainComp, ProgressOverlayIsRemovedAfterItsOwnCancelClick)
{
    TestProcessor processor;
    auto& state = processor->getState();
    state.selectOutputPort (1);
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);
    processor.midiLog->clear();

    // Receiving bank 1 opens the overlay, marks the transfer in the shared state and sends F0 01
    // 25 05 01 00 F7.
    main.startTransfer (TransferMode::receiveBank, 1);
    auto* overlay = main.getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_TRUE (overlay->holdsKeyboard());
    EXPECT_TRUE (overlay->isAlwaysOnTop());
    EXPECT_TRUE (state.transferActive.load());
    EXPECT_TRUE (state.receivingBanks.load());
    EXPECT_EQ (state.transferMode.load(), TransferMode::receiveBank);
    EXPECT_TRUE (sentSysex (processor.midiLog->copy(), { 0xf0, 0x01, 0x25, 0x05, 0x01, 0x00, 0xf7 }));

    // Clicks elsewhere land on the overlay, which covers the editor.
    auto* file = main.getAppBar()->findButton (EditorButtonId::file);
    // The component at the FILE button's centre is the overlay, so it covers the top bar too.
    EXPECT_EQ (main.getComponentAt (main.getLocalPoint (file, file->getLocalBounds().getCentre())), overlay);

    // Watches for the overlay's deletion without owning it.
    juce::Component::SafePointer<ProgBar> watch (overlay);
    auto& cancel = overlay->getCancelButton();
    mouse::click (cancel, cancel.getLocalBounds().getCentre());

    // The click's handler detaches, hides and forgets the overlay and clears the transfer, but the
    // object outlives the click.
    EXPECT_EQ (main.getProgressOverlay(), nullptr);
    EXPECT_NE (watch, nullptr);                    // not deleted inside its own click
    EXPECT_FALSE (watch->isVisible());
    EXPECT_EQ (watch->getParentComponent(), nullptr);
    EXPECT_FALSE (state.transferActive.load());
    EXPECT_FALSE (state.receivingBanks.load());
    EXPECT_EQ (state.transferMode.load(), TransferMode::none);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // Deletion comes later on the message loop, after which no overlay is left waiting.
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (main.getNumOverlaysAwaitingDeletion(), 0);
}

TEST (MainComp, ClosingTheEditorEndsATransfer)
{
    struct Case { int mode; bool receiving; };
    // Both receive modes set receivingBanks; transmitBank does not.
    const Case cases[] = { { TransferMode::receiveBank, true }, { TransferMode::receiveAllBanks, true },
                           { TransferMode::transmitBank, false } };

    TestProcessor processor;
    auto& state = processor->getState();

    for (const auto& c : cases)
    {
        {
            // Deleted at the end of this scope with the transfer still running.
            EditorWindow window (*processor);
            window.mainComp().startTransfer (c.mode, 0);
            EXPECT_TRUE (state.transferActive.load());
            EXPECT_EQ (state.receivingBanks.load(), c.receiving);
            EXPECT_EQ (state.transferMode.load(), c.mode);
        }

        // Deleting the editor resets all three transfer fields and leaves no modal component.
        EXPECT_FALSE (state.transferActive.load()) << c.mode;
        EXPECT_FALSE (state.receivingBanks.load());
        EXPECT_EQ (state.transferMode.load(), TransferMode::none);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

//==============================================================================
TEST (MainComp, WriteDialogOpensForTheEditBufferAndBlocksOtherOverlays)
{
    TestProcessor processor;
    auto& state = processor->getState();
    // Bank 2, program 37 and category byte 117 = 4 are what the write dialog must copy.
    state.currentBank = 2;
    state.currentProgram = 37;
    processor->getHostPresetBank().setCurrentByte (117, 4);

    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);

    main.showOverlay (MainComp::writeDialogOverlay, true, 0);
    auto* dialog = main.getWriteDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (main.writeDialogOpen);
    EXPECT_EQ (dialog->bank, 2);
    EXPECT_EQ (dialog->program, 37);
    EXPECT_EQ (dialog->category, 4);
    EXPECT_EQ (dialog->name, processor->getHostPresetBank().getCurrentName());
    // The grid shows the bank as its mode value and the program as its selected row.
    EXPECT_EQ (dialog->grid->getModeValue(), 2);
    EXPECT_EQ (dialog->grid->getSelectedRow(), 37);
    // The dialog covers everything below the 23 px bar, down to the drawer's handle.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 23, 1148, 657));
    EXPECT_TRUE (dialog->isVisible());

    // While it is open no other overlay opens.
    main.showOverlay (MainComp::bankPageOverlay, true, 0);
    // Each request is refused while the write dialog is open; their flags stay false.
    main.showOverlay (MainComp::aboutOverlay, true, 0);
    main.showOverlay (MainComp::midiSetupOverlay, true, 0);
    EXPECT_FALSE (main.bankPageShown);
    EXPECT_FALSE (main.aboutShown);
    EXPECT_FALSE (main.midiSetupShown);

    // Its "CANCEL" closes it; it is deleted once the click has returned.
    juce::Component::SafePointer<WriteSnd> watch (dialog);
    // Calls the cancel handler directly, as a click would.
    dialog->cancelButton->notifyListeners();
    EXPECT_FALSE (main.writeDialogOpen);
    EXPECT_EQ (main.getWriteDialog(), nullptr);
    // Alive after its own handler returns; deleted later on the message loop.
    EXPECT_NE (watch, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
}

TEST (MainComp, BankPageCoversTheEditorPageAndReturnsFromTheSequencer)
{
    TestProcessor processor;
    auto& state = processor->getState();
    state.currentBank = 1;
    state.currentProgram = 20;
    // The bank page's switch must reflect this flag.
    processor->useLoadedData = true;

    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);

    main.setPage (MainComp::sequencerPageCode);
    main.getSequencerPage()->singleTrack = true;

    // Opening the bank page from the sequencer returns to the editor page and ends the
    // single-track view.
    main.showOverlay (MainComp::bankPageOverlay, true, 0);
    auto& page = *main.getBankPage();
    EXPECT_TRUE (main.bankPageShown);
    EXPECT_EQ (main.getPageCode(), MainComp::editorPageCode);
    EXPECT_FALSE (main.getSequencerPage()->singleTrack);
    EXPECT_FALSE (main.getSequencerPage()->isVisible());
    EXPECT_TRUE (page.isVisible());
    EXPECT_TRUE (page.isAlwaysOnTop());
    // The page is 656 high and the editor page shrinks to 164 under it.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 1148, 656));
    EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (0, 23, 1148, 164));
    EXPECT_TRUE (page.useLoadedDataSwitch->onState);
    EXPECT_EQ (page.grid->getMode(), 0);
    EXPECT_EQ (page.grid->getModeValue(), 1);
    EXPECT_EQ (page.grid->getSelectedRow(), 20);

    main.showOverlay (MainComp::bankPageOverlay, false, 0);
    EXPECT_FALSE (main.bankPageShown);
    EXPECT_FALSE (page.isVisible());
    // The hidden page is parked at 10 x 10 and the editor page gets its full 657 px back.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 23, 10, 10));
    EXPECT_EQ (main.getEditorPage()->getBounds(), juce::Rectangle<int> (0, 23, 1148, 657));
}

TEST (MainComp, MidiSetupPageGetsThePortsAndSavesThemWhenClosed)
{
    TestProcessor processor;
    auto& state = processor->getState();
    state.selectOutputPort (1);
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);
    // Deleted so that its existence later shows closing wrote it.
    FileMan::portSettingsFile().deleteFile();

    main.showOverlay (MainComp::midiSetupOverlay, true, 0);
    auto* page = main.getMidiSetup();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (main.midiSetupShown);
    // "NONE" comes first, then the available ports; output 1 is "Test Out", as selected above.
    EXPECT_EQ (page->inputNames, juce::StringArray ("NONE"));
    EXPECT_EQ (page->outputNames, juce::StringArray ("NONE", "Test Out"));
    EXPECT_EQ (page->selectedInput, 0);
    EXPECT_EQ (page->selectedOutput, 1);
    EXPECT_FALSE (page->inputOpen);
    EXPECT_TRUE (page->outputOpen);
    // The page is placed at y 23 with the editor's full width and height, and follows a resize to
    // 975 x 595.
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 23, 1148, 700));
    EXPECT_TRUE (page->isVisible());

    window.editor().setSize (975, 595);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 23, 975, 595));

    main.showOverlay (MainComp::midiSetupOverlay, false, 0);
    EXPECT_FALSE (main.midiSetupShown);
    EXPECT_EQ (main.getMidiSetup(), nullptr);
    EXPECT_TRUE (FileMan::portSettingsFile().existsAsFile());

    // Closing a page that is not open changes nothing.
    FileMan::portSettingsFile().deleteFile();
    // Closing a page that is not open writes no file.
    main.showMidiSetup (false);
    EXPECT_FALSE (FileMan::portSettingsFile().existsAsFile());
}

TEST (MainComp, LibrarianWindowIsMadeOnceAndBroughtBack)
{
    TestProcessor processor;
    EditorWindow window (*processor);
    auto& main = window.mainComp();
    main.showAboutPanel (false, 0);

    main.openLibrarian();
    auto* librarian = main.getLibrarian();
    ASSERT_NE (librarian, nullptr);
    // The librarian is a separate desktop window, always on top, 1000 x 620, whose content points
    // back to it.
    EXPECT_TRUE (librarian->isOnDesktop());
    EXPECT_TRUE (librarian->isVisible());
    EXPECT_TRUE (librarian->isAlwaysOnTop());
    EXPECT_EQ (librarian->getContent().getWidth(), 1000);
    EXPECT_EQ (librarian->getContent().getHeight(), 620);
    EXPECT_EQ (librarian->getContent().getWindow(), librarian);

    librarian->setVisible (false);
    // A second call reuses the hidden window and shows it again instead of making another.
    main.openLibrarian();
    EXPECT_EQ (main.getLibrarian(), librarian);
    EXPECT_TRUE (librarian->isVisible());
}

//==============================================================================
// Editors opened and closed while the MIDI side keeps posting: no callback may
// reach a deleted editor.
TEST (MainComp, TwentyEditorsOpenedAndClosedWhileAThreadPosts)
{
    TestProcessor processor;
    auto& state = processor->getState();
    // running stops the poster; posted counts posts and is read by both threads.
    std::atomic<bool> running { true };
    std::atomic<int> posted { 0 };

    std::thread poster ([&]
    {
        while (running.load())
        {
            // b = posted % 115 and c = posted % 128; fetch_add returns the old count, so posts 0,
            // 16, 32 and so on also post command 1.
            state.postMessage (MidiStateCode::parameterChanged, 0, posted.load() % 115, posted.load() % 128);

            if ((posted.fetch_add (1) % 16) == 0)
                state.postCommand (1);

            // Far faster than any MIDI cable, yet slow enough for a real page to keep up.
            std::this_thread::sleep_for (std::chrono::microseconds (20));
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        EditorWindow window (*processor);
        // 5 to 7 pump passes per editor, so deletion falls at different points of the stream.
        pumpMessages (5 + i % 3);

        // Editors 0, 5, 10 and 15 start a transfer and are deleted in the middle of it.
        if (i % 5 == 0)
            window.mainComp().startTransfer (TransferMode::receiveBank, 0);
    }

    running = false;
    poster.join();
    // Handles callbacks already posted before the last checks.
    pumpMessages (20);

    EXPECT_GT (posted.load(), 0);
    EXPECT_FALSE (state.transferActive.load());
    state.postMessage (MidiStateCode::synthOnline, 0, 0, 0);
    // No listener is left after the last editor, so nothing is queued.
    EXPECT_TRUE (state.takeMessages().isEmpty());
}
