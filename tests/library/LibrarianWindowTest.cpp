/*
 * Tests the librarian window that the plugin editor opens: its size and undecorated always-on-top
 * style, the name a window manager sees, its lifetime tied to the editor's, switching between the
 * preset bank and library pages, dragging by the title strip, hiding and reopening, and how a row
 * click reaches the processor, the host and the editor. WindowFixture builds a fresh processor and
 * editor for each test, opens the librarian before the test runs, and destroys the editor
 * afterwards, pumping messages after each step so that asynchronous work settles.
 * HostParameterCache stands in for a host: it changes its copy of the parameters only when the
 * processor reports a change, so any stale entry shows a change the processor has not reported.
 * Several tests query the X server directly to see the native window as a window manager does.
 */
#include <gtest/gtest.h>
#include "editor/MainComp.h"
#include "editor/RavlexAudioProcessorEditor.h"
#include "library/LibClass.h"
#include "library/Lib_Manager_Win.h"
#include "library/LibraryCodes.h"
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "support/ShownDialogs.h"
#include "support/XTestConnection.h"
#include "synth/RavlexAudioProcessor.h"

using namespace testing_support;
using namespace library_test;

// Deprecation warnings stay silenced for the whole file, until the matching END macro on its last
// line.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // The host's side of the processor: the program parameters as a host
    // keeps them, changed only by what the processor reports.
    struct HostParameterCache : juce::AudioProcessorListener
    {
        // Seeds the cache from the processor's live values before it starts listening, so numStale
        // starts at 0 and counts only changes the processor has not reported.
        explicit HostParameterCache (RavlexAudioProcessor& p) : processor (p)
        {
            for (int i = 0; i < HostParam::numProgramParams; ++i)
                values[(size_t) i] = processor.getParameter (i);

            processor.addListener (this);
        }

        ~HostParameterCache() override   { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Negative indices and indices at or past numProgramParams are dropped, because the
            // array holds only the program parameters.
            if (juce::isPositiveAndBelow (index, HostParam::numProgramParams))
                values[(size_t) index] = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Counts the parameters whose cached value differs from the processor's live value. For
        // example, if three parameters changed and only one change was reported, it returns 2.
        int numStale() const
        {
            int stale = 0;

            for (int i = 0; i < HostParam::numProgramParams; ++i)
                stale += values[(size_t) i] != processor.getParameter (i) ? 1 : 0;

            return stale;
        }

        RavlexAudioProcessor& processor;
        std::array<float, HostParam::numProgramParams> values {};
    };

    // The editor of a fresh processor with its librarian window open.
    struct WindowFixture : ::testing::Test
    {
        TestProcessor processor;
        std::unique_ptr<EditorWindow> editor;

        // The editor is built first, then the about panel is hidden, then the librarian is opened.
        // The ClosingTheEditor test calls this again after resetting the editor, which builds a
        // new editor on the same processor.
        void SetUp() override
        {
            editor = std::make_unique<EditorWindow> (*processor);
            main().showAboutPanel (false, 0);   // the first opening's panel goes, as after the user's click
            main().openLibrarian();
            pumpMessages (30);
        }

        void TearDown() override
        {
            // The editor is destroyed explicitly, and messages are pumped while the processor
            // still exists, so deferred deletions and callbacks run against live objects.
            editor.reset();
            pumpMessages (20);
        }

        MainComp& main() const                  { return editor->mainComp(); }
        // Dereferences the librarian without a check, so this is valid only while the librarian
        // exists; SetUp makes sure it does.
        Lib_Manager_Win& window() const         { return *main().getLibrarian(); }
        Lib_Manager_Comp& content() const       { return window().getContent(); }

        LibClass& showLibrary()
        {
            // The point (175, 39) falls inside the library tab at (130, 22, 100, 34). The returned
            // page is the one the first click builds.
            mouse::click (content(), { 175, 39 });
            pumpMessages (20);
            return *content().getLibraryPage();
        }

        // Mouse events at screen positions, as a real pointer makes them while
        // the window moves under it.
        void dragOnScreen (juce::Component& target, juce::Point<int> from, juce::Point<int> to, int steps = 6)
        {
            // Events go to the peer in screen coordinates, and each one is converted with
            // globalToLocal when it is sent. If the window moves during the drag, later points
            // land relative to its new position, as they would under a real pointer.
            auto* peer = target.getPeer();
            const auto send = [peer] (juce::Point<int> screen, juce::ModifierKeys buttons)
            {
                // This static is shared by every call, and it is kept strictly increasing, so each
                // event is later than the last even when the clock has not advanced.
                static juce::int64 time = 0;
                time = juce::jmax (time + 1, juce::Time::currentTimeMillis());
                // The global modifier state is set to match each event's buttons, so code that
                // reads the current modifiers sees the same button state as the event itself.
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons()
                                                                                           .withFlags (buttons.getRawFlags());
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        peer->globalToLocal (screen.toFloat()), buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, time);
            };

            const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            // A buttonless move to from comes first, then the press, then steps held moves, then a
            // buttonless release at to.
            send (from, {});
            send (from, left);

            // Integer steps: dragging from x 500 to x 560 in 6 steps adds 60 * i / 6 = 10 * i, so
            // the last step lands exactly on to.
            for (int i = 1; i <= steps; ++i)
                send (from + (to - from) * i / steps, left);

            send (to, {});
        }

        // 40 programs of four kinds, with names as a user keeps them.
        static juce::MemoryBlock fortyPrograms()
        {
            // Record i takes names[i % 8] plus the cycle number i / 8 + 1. Record 2 is "Glass Keys
            // 1" and record 10 is "Glass Keys 2". Categories cycle the same way, so category 24
            // holds records 0, 6, 8, 14 and so on: ten records in all.
            const char* names[] = { "Warm Pad", "Fat Bass", "Glass Keys", "Sync Lead", "Slow Strings",
                                    "Rubber Bass", "Choir Pad", "Bell Keys" };
            const int categories[] = { 24, 8, 1, 7, 3, 10, 24, 1 };
            juce::MemoryBlock block;

            for (int i = 0; i < 40; ++i)
            {
                const auto record = makeRecord (juce::String (names[i % 8]) + " " + juce::String (i / 8 + 1),
                                                categories[i % 8], i);
                block.append (record.getData(), record.getSize());
            }

            return block;
        }

        static void writeDefaultLibrary (const juce::MemoryBlock& records)
        {
            // The record count is the block size divided by 256, the record stride that the
            // row-click test also reads with.
            writeFile (LibraryFile::defaultLibraryFile(),
                       LibraryFile::buildImage (records.getData(), (int) (records.getSize() / 256)));
        }
    };
}

TEST_F (WindowFixture, WindowIsUndecoratedAlwaysOnTopAndShowsThePresetBankFirst)
{
    auto& win = window();
    EXPECT_TRUE (win.isOnDesktop());
    EXPECT_TRUE (win.isVisible());
    EXPECT_TRUE (win.isAlwaysOnTop());
    EXPECT_EQ (win.getWidth(), 1000);
    EXPECT_EQ (win.getHeight(), 620);
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 1000, 620));

    // Asserted rather than expected, because the lines below dereference the peer.
    ASSERT_NE (win.getPeer(), nullptr);
    EXPECT_EQ (win.getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_EQ (win.getTitleBarHeight(), 0);

    EXPECT_EQ (content().getPageTitle(), "PRESET BANK");
    ASSERT_NE (content().getPresetBankPage(), nullptr);
    EXPECT_EQ (content().getLibraryPage(), nullptr);
    EXPECT_EQ (content().getPresetBankPage()->getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));

    // With no host program chosen yet, the preset list shows row 0 and the index becomes 0.
    EXPECT_EQ (processor->getState().pluginProgramIndex.load(), 0);
    EXPECT_EQ (content().getPresetBankPage()->getPresetList().getSelectedRow(), 0);

    EXPECT_EQ (content().getWindowButtons().getBounds(), juce::Rectangle<int> (980, 6, 18, 22));
    EXPECT_EQ (content().getPresetBankTab().getBounds(), juce::Rectangle<int> (20, 22, 100, 34));
    EXPECT_EQ (content().getLibraryTab().getBounds(), juce::Rectangle<int> (130, 22, 100, 34));
    EXPECT_EQ (content().getHintLabel().getBounds(), juce::Rectangle<int> (600, 590, 400, 24));
    EXPECT_EQ (content().getLibraryTab().getCaption(), "LIBRARY");
    EXPECT_EQ (content().getPresetBankTab().getId(), LibButtonId::presetBankTab);
}

// What a window manager lists: the native window's name, which is the title
// strip's, on either page.
TEST_F (WindowFixture, LibrarianWindowNoLongerNamelessForTheWindowManager)
{
    // The test stops here if no X connection can be opened, since every check below reads the
    // native window through it.
    XTestConnection x;
    ASSERT_TRUE (x.isOpen());
    const auto native = (unsigned long) window().getPeer()->getNativeHandle();

    // The native name updates asynchronously, so the test polls with a timeout and prints the name
    // it last saw if the name never matches.
    EXPECT_TRUE (pumpUntil ([&] { return x.name (native) == "MOPHO : PRESET BANK"; }, 3000)) << x.name (native);

    showLibrary();
    EXPECT_TRUE (pumpUntil ([&] { return x.name (native) == "MOPHO : LIBRARY"; }, 3000)) << x.name (native);
    EXPECT_EQ (window().getName(), "MOPHO : LIBRARY");
}

// A host may hide the window that holds the editor without closing it (Ardour
// does): the librarian hides with it, and comes back from the menu button as
// before; when the editor goes, the librarian goes with it.
TEST_F (WindowFixture, LibrarianNoLongerOutlivesItsEditorsWindow)
{
    XTestConnection x;
    ASSERT_TRUE (x.isOpen());
    auto& win = window();
    const auto native = (unsigned long) win.getPeer()->getNativeHandle();
    ASSERT_TRUE (x.isMapped (native));

    // Only the editor component is hidden; nothing is closed. The librarian must notice this and
    // hide itself, and then unmap its native window.
    editor->editor().setVisible (false);
    EXPECT_TRUE (pumpUntil ([&] { return ! win.isVisible(); }, 5000)) << "the librarian stayed after its editor was hidden";
    EXPECT_TRUE (pumpUntil ([&] { return ! x.isMapped (native); }, 3000));

    editor->editor().setVisible (true);
    mouse::click (main().getAppBar()->getMenuButton(), { 8, 8 });
    EXPECT_TRUE (pumpUntil ([&] { return win.isVisible(); }, 3000));
    // The menu button shows the same window object again rather than building a new one.
    EXPECT_EQ (main().getLibrarian(), &win);
    EXPECT_TRUE (pumpUntil ([&] { return x.isMapped (native); }, 3000));

    // The SafePointer is checked right after reset, with no messages pumped, so destroying the
    // editor must delete the librarian synchronously.
    juce::Component::SafePointer<Lib_Manager_Win> librarian (&win);
    editor.reset();
    EXPECT_EQ (librarian, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ! x.isTopLevel (native); }, 3000));
}

TEST_F (WindowFixture, LibraryTabBuildsThePageOnceAndReadsTheDefaultLibraryOnce)
{
    // The default library is written before the library page is first shown, so the page reads
    // these three records.
    writeDefaultLibrary (numberedRecords (3));

    auto& page = showLibrary();
    EXPECT_EQ (content().getPageTitle(), "LIBRARY");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));
    EXPECT_EQ (page.getList().getNumRecords(), 3);
    EXPECT_FALSE (content().getPresetBankPage()->isVisible());
    // A hidden page is parked off-screen at (-1000, -1000, 20, 20) rather than only made
    // invisible.
    EXPECT_EQ (content().getPresetBankPage()->getBounds(), juce::Rectangle<int> (-1000, -1000, 20, 20));

    // Rewriting the file after the first read must not reach the page: showing it again keeps the
    // same object and its three records.
    writeDefaultLibrary (numberedRecords (5));

    // The point (70, 39) falls inside the preset bank tab at (20, 22, 100, 34).
    mouse::click (content(), { 70, 39 });   // PRESET BANK
    EXPECT_EQ (content().getPageTitle(), "PRESET BANK");
    EXPECT_FALSE (page.isVisible());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (-1000, -1000, 20, 20));

    EXPECT_EQ (&showLibrary(), &page);
    EXPECT_EQ (page.getList().getNumRecords(), 3);   // not read again
}

TEST_F (WindowFixture, TheTitleStripAndNothingBelowItDragsTheWindow)
{
    auto& win = window();
    parkSystemPointer();
    pumpMessages (100);   // the window's moves on the display have all been heard

    const auto start = win.getPosition();
    // Each point is computed before its drag starts, so it stays a fixed screen position even
    // though the window moves during the drag.
    const auto onScreen = [&] (int x, int y) { return win.getScreenPosition() + juce::Point<int> (x, y); };

    // A drag from y = 10 in the title strip moves the window by the pointer's offset: (560 - 500,
    // 40 - 10) = (60, 30).
    dragOnScreen (content(), onScreen (500, 10), onScreen (560, 40));
    EXPECT_EQ (win.getPosition(), start + juce::Point<int> (60, 30));

    const auto moved = win.getPosition();
    // The point (700, 30) is not a drag area, so the window stays put; the cursor check below uses
    // the same point.
    dragOnScreen (content(), onScreen (700, 30), onScreen (640, 90));
    EXPECT_EQ (win.getPosition(), moved);

    // The computer-keyboard strip drags it too.
    auto& strip = content().getKeyPlayer();
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (100, 4, 200, 20));
    // The point (150, 14) lies in the key strip at (100, 4, 200, 20), and the drag moves the
    // window by (-50, 50).
    dragOnScreen (content(), onScreen (150, 14), onScreen (100, 64));
    EXPECT_EQ (win.getPosition(), moved + juce::Point<int> (-50, 50));
    EXPECT_EQ (strip.getMouseCursor(), content().getDragCursor());

    // The cursor shows where a drag would take.
    mouse::move (content(), { 500, 10 });
    EXPECT_EQ (content().getMouseCursor(), content().getDragCursor());
    mouse::move (content(), { 700, 30 });
    EXPECT_EQ (content().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (WindowFixture, DoneAndTheCloseStripHideTheWindowWhichComesBackAsItWas)
{
    auto& page = showLibrary();
    auto& win = window();

    // Done only hides the window; the editor keeps the same librarian, and reopening shows the
    // page that was last shown.
    mouse::click (page.getButton (LibClass::doneButton), { 50, 17 });
    EXPECT_FALSE (win.isVisible());
    EXPECT_EQ (main().getLibrarian(), &win);

    main().openLibrarian();
    EXPECT_TRUE (win.isVisible());
    EXPECT_EQ (content().getPageTitle(), "LIBRARY");

    // The close strip: pressed, released anywhere.
    mouse::press (content().getWindowButtons(), { 8, 7 });
    // The pointer leaves the close strip before it is released, yet the window still hides.
    mouse::dragTo (content().getWindowButtons(), { -400, 300 });
    mouse::release (content().getWindowButtons(), { -400, 300 });
    EXPECT_FALSE (win.isVisible());
    EXPECT_EQ (content().getWindowButtons().getPressedCode(), 122);

    // A double click on a row also closes it.
    main().openLibrarian();
    page.getList().fillStagingFromBlock (numberedRecords (3), 0);
    page.getList().commitStaging (false);
    // Time passes between the earlier clicks and the pair below, so only these two clicks are
    // paired.
    pumpMessages (600);
    mouse::click (page.getList(), { 100, 50 });
    mouse::click (page.getList(), { 100, 50 });
    EXPECT_FALSE (win.isVisible());
}

TEST_F (WindowFixture, ARowClickMakesTheEditBufferAndTheHostSlotTheRecord)
{
    const auto records = fortyPrograms();
    writeDefaultLibrary (records);
    auto& page = showLibrary();
    // Host slot 4 is current, so the click below must write the record into that slot as well as
    // into the edit buffer.
    processor->getState().pluginProgramIndex = 4;
    HostParameterCache host (*processor);

    // Rows are 34 pixels high, so y = 2 * 34 + 15 = 83 falls in row 2, which is record 2, "Glass
    // Keys 1".
    mouse::click (page.getList(), { 100, 2 * 34 + 15 });
    ASSERT_EQ (page.getList().getSelectedRecord(), 2);

    const auto* record = static_cast<const juce::uint8*> (records.getData()) + 2 * 256;
    auto& bank = processor->getHostPresetBank();
    EXPECT_EQ (0, memcmp (bank.copyCurrent().data(), record, 256));
    EXPECT_EQ (0, memcmp (bank.copyProgram (4).data(), record, 256));

    // The editor hears of it and shows the program; the host hears every program parameter.
    EXPECT_GT (host.numStale(), 0);
    // The LCD name is padded to 16 characters: "Glass Keys 1" has 12, so four spaces follow it.
    ASSERT_TRUE (pumpUntil ([&] { return main().getEditorPage()->lcd->name == "Glass Keys 1    "; }, 2000));
    EXPECT_TRUE (pumpUntil ([&] { return host.numStale() == 0; }, 2000));
}

TEST_F (WindowFixture, ClosingTheEditorDismissesAnOpenMenuOrDialogFirst)
{

    // JUCE's own menu at LOAD.
    auto* page = &showLibrary();
    // The test stops unless a menu is really showing, so the check after reset proves that
    // destroying the editor dismissed it.
    mouse::click (page->getButton (LibClass::loadButton), { 50, 17 });
    ASSERT_TRUE (pumpUntil ([&] { return numShownMenusAndDialogs() > 0; }, 2000));
    ASSERT_TRUE (page->isLoadMenuOpen());

    editor.reset();
    pumpMessages (100);
    EXPECT_EQ (numShownMenusAndDialogs(), 0);

    // The page's file dialog.
    SetUp();
    page = &showLibrary();
    page->loadLibraryFile();
    ASSERT_TRUE (pumpUntil ([&] { return numShownMenusAndDialogs() > 0; }, 2000));

    editor.reset();
    pumpMessages (100);
    EXPECT_EQ (numShownMenusAndDialogs(), 0);

    // The category menu of the rename dialog.
    SetUp();
    page = &showLibrary();
    page->getList().fillStagingFromBlock (numberedRecords (2), 0);
    page->getList().commitStaging (false);
    page->getList().selectRow (0);
    mouse::click (page->getButton (LibClass::renameButton), { 50, 17 });
    ASSERT_TRUE (page->isDialogShown());
    // A click at (500, 110) on the dialog opens its category menu, which the wait below confirms.
    mouse::click (*page->getDialog(), { 500, 110 });
    ASSERT_TRUE (pumpUntil ([&] { return numShownMenusAndDialogs() > 0; }, 2000));

    editor.reset();
    pumpMessages (100);
    EXPECT_EQ (numShownMenusAndDialogs(), 0);
}

TEST_F (WindowFixture, TheKeyboardStripPlaysAndSwallowsTheDigits)
{
    auto& state = processor->getState();
    auto& strip = content().getKeyPlayer();
    state.selectOutputPort (1);   // "Test Out"
    pumpMessages (20);
    // Anything posted or logged while the port was being chosen is discarded, so the checks below
    // see only what the key presses produce.
    state.takeMessages();
    processor.midiLog->clear();

    EXPECT_TRUE (strip.keyPressed (juce::KeyPress ('3')));   // swallowed, nothing posted
    // 'Z' plays a note: the strip shows C3 and the MIDI log must hold a note-on for note 36.
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress ('Z')));
    EXPECT_EQ (strip.getDisplayText(), "Play Chn: 1 Key: C3 Vel: 100");

    bool commandPosted = false;
    for (auto word : state.takeMessages())
        commandPosted = commandPosted || (int) (word >> 44) == MidiStateCode::keyCommand;

    EXPECT_FALSE (commandPosted);

    bool noteOn = false;
    for (const auto& message : processor.midiLog->copy())
        noteOn = noteOn || (message.isNoteOn() && message.getNoteNumber() == 36);

    EXPECT_TRUE (noteOn);
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress (' ')));   // every note off
}

//==============================================================================
TEST_F (WindowFixture, SnapshotsOfTheLibrary)
{
    auto& page = showLibrary();
    pumpMessages (50);
    saveSnapshot (content(), "librarian-empty-library");

    page.getList().fillStagingFromBlock (fortyPrograms(), 0);
    page.getList().commitStaging (false);
    // Category 24 leaves ten of the forty records, as fortyPrograms cycles it twice in every
    // eight.
    page.categoryChosen (24);
    page.getList().selectRow (2);
    pumpMessages (50);
    EXPECT_EQ (page.getList().getNumRows(), 10);
    saveSnapshot (content(), "librarian-40-programs-pads");

    // Category 26 is LIST ALL, according to the CatContainer captions, so all forty rows return;
    // top row 12 shows a scrolled view.
    page.categoryChosen (26);
    page.getList().setTopRow (12);
    pumpMessages (50);
    saveSnapshot (content(), "librarian-40-programs-scrolled");

    // Loading bank A into a list that already has records first asks a question in a dialog, which
    // is dismissed below with textCancelled.
    page.loadMenuChosen (LibraryLoadMenu::synthBankA);
    ASSERT_TRUE (page.isDialogShown());
    pumpMessages (50);
    saveSnapshot (content(), "librarian-append-question");
    page.textCancelled (LibraryQuestion::import, LibraryQuestion::appendDetail);

    page.getList().selectRow (5);
    // The rename button's handler is called directly with the selected row 5, and the dialog that
    // opens shows its category field.
    page.libButClicked (&page.getButton (LibClass::renameButton), LibButtonId::rename);
    ASSERT_TRUE (page.getDialog()->isCategoryFieldShown());
    pumpMessages (50);
    saveSnapshot (content(), "librarian-rename-dialog");
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
