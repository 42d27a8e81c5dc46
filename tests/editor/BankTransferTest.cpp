#include "library/BankTestSupport.h"
#include "library/LibraryCodes.h"
#include "library/Lib_Manager_Win.h"
#include "library/Plugin_Bank.h"
#include "library/PresetBankCodes.h"
#include "support/ShownDialogs.h"

using namespace bank_test;
using namespace juce;

// Banks received from and transmitted to the simulated synthesizer through the
// bank page's MIDI menu, with the progress overlay and "CANCEL", and a program
// written into one of its slots from the write dialog.
namespace
{
    constexpr int longWait = 60000;

    struct Transfers : LinkedEditor
    {
        Transfers()
        {
            main().qelbutClicked (EditorButtonId::bank);
            pumpMessages (20);
        }

        // The menu answers at once: the transfer has begun when this returns.
        void chooseFromMidiMenu (int id)
        {
            menus().answerNext (id);
            menus().answerSynchronously = true;
            main().showMidiMenu();
            menus().answerSynchronously = false;
        }

        void cancel()
        {
            auto& button = main().getProgressOverlay()->getCancelButton();
            mouse::click (button, button.getLocalBounds().getCentre());
        }

        // Runs the transmission's steps at once, without the timer's pacing, until it ends.
        int tickUntilTheEnd()
        {
            int ticks = 0;

            while (state().transferActive.load() && ticks < 1000)
            {
                main().transmitNextProgram();
                ++ticks;
            }

            return ticks;
        }

        QelGrid& grid() const { return *main().getBankPage()->grid; }
    };

    // Counts the releases of the mouse that reach a window's content (a press
    // on a window that another covers there reaches the one in front).
    struct Releases : MouseListener
    {
        explicit Releases (Component& c) : content (c)   { content.addMouseListener (this, true); }
        ~Releases() override                               { content.removeMouseListener (this); }
        void mouseUp (const MouseEvent&) override          { ++count; }

        Component& content;
        int count = 0;
    };
}

//==============================================================================
TEST (BankTransfer, ReceivingBankBFromTheMidiMenuFillsItAndShowsTheNewNames)
{
    Transfers f;
    f.grid().setContent (0, 1);
    const auto editBefore = editBytes (*f.processor);

    f.chooseFromMidiMenu (2);
    ASSERT_NE (f.main().getProgressOverlay(), nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return ! f.state().transferActive.load() && f.main().getProgressOverlay() == nullptr; }, longWait));
    f.settle();

    std::vector<SimulatedSynth::Request> requests, expected;

    for (const auto& r : f.synth.requests())
        if (r.type == 5)
            requests.push_back (r);


    for (int p = 0; p < 128; ++p)
        expected.push_back ({ 5, 1, p });

    EXPECT_TRUE (requests == expected);
    EXPECT_EQ (sysexIn (f.backend.sentBytes (synthOutId)).front(), (Bytes { 0xf0, 0x01, 0x25, 0x05, 0x01, 0x00, 0xf7 }));
    EXPECT_EQ (bankBytes (f.state(), 1), f.synth.bankImage (1));
    EXPECT_EQ (editBytes (*f.processor), editBefore);

    // The grid lists bank B with the received names.
    EXPECT_EQ (f.grid().getModeValue(), 1);
    EXPECT_EQ (f.grid().getRowCount(), 128);
    EXPECT_EQ (f.state().getSynthBank (1)->getProgramName (f.grid().getProgramOfRow (99)), SimulatedSynth::patternName (1, 99));
}

TEST (BankTransfer, CancellingAReceiveAfterTenDumpsAsksForNothingMore)
{
    Transfers f;
    const auto programRequests = [&f]
    {
        const auto all = f.synth.requests();
        return (size_t) std::count_if (all.begin(), all.end(), [] (const auto& r) { return r.type == 5; });
    };

    // The eleventh program is late: the receive waits after ten dumps.
    f.synth.dropAnswer (11);
    f.chooseFromMidiMenu (2);
    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getValue() == 9; }, longWait));
    f.settle();
    EXPECT_EQ (overlay->getText(), "B:10");
    EXPECT_EQ (programRequests(), 11u);   // the tenth dump asked for the eleventh

    f.cancel();
    EXPECT_FALSE (f.state().transferActive.load());
    EXPECT_EQ (f.main().getProgressOverlay(), nullptr);

    // The late answer to the request still out comes after the cancel: it
    // fills its slot only, keeps the edit buffer and asks for nothing.
    const auto edited = editBytes (*f.processor);
    const auto late = SimulatedSynth::programDump (1, 10, f.synth.program (1, 10).data());
    f.synth.sendRaw (MidiMessage (late.data(), (int) late.size()));
    f.settle();
    pumpMessages (200);
    EXPECT_EQ (programRequests(), 11u);
    EXPECT_EQ (editBytes (*f.processor), edited);

    for (int slot = 0; slot <= 10; ++slot)
        EXPECT_EQ (slotBytes (f.state(), 1, slot), f.synth.program (1, slot)) << slot;

    EXPECT_NE (slotBytes (f.state(), 1, 11), f.synth.program (1, 11));
}

//==============================================================================
TEST (BankTransfer, TransmittingBankASendsItsProgramsInSlotOrderUntilTheSynthesizerHoldsTheSame)
{
    Transfers f;
    ASSERT_NE (bankBytes (f.state(), 0), f.synth.bankImage (0));

    // The first program goes out at once, the others one per tick of the timer.
    f.chooseFromMidiMenu (100);
    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (f.main().isTimerRunning());
    EXPECT_EQ (f.main().getTimerInterval(), MainComp::transmitIntervalMs);
    EXPECT_EQ (MainComp::transmitIntervalMs, 150);
    EXPECT_EQ (overlay->getText(), "A:1");
    EXPECT_EQ (f.dumpsSent().size(), 1u);

    // A tick that comes too early sends nothing: it waits for the rest of the interval.
    f.main().timerCallback();
    EXPECT_EQ (f.dumpsSent().size(), 1u);
    EXPECT_TRUE (f.main().isTimerRunning());
    EXPECT_LE (f.main().getTimerInterval(), MainComp::transmitIntervalMs);

    for (int i = 0; i < 63; ++i)
        f.main().transmitNextProgram();

    EXPECT_EQ (overlay->getText(), "A:64");
    EXPECT_EQ (overlay->getValue(), 63);

    f.tickUntilTheEnd();
    f.settle();

    EXPECT_FALSE (f.state().transferActive.load());
    EXPECT_EQ (f.main().getProgressOverlay(), nullptr);
    EXPECT_FALSE (f.main().isTimerRunning());

    const auto dumps = f.dumpsSent();
    ASSERT_EQ (dumps.size(), 128u);

    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_EQ (dumps[(size_t) slot].size(), 300u) << slot;
        EXPECT_EQ (dumps[(size_t) slot][4], 0) << slot;
        EXPECT_EQ (dumps[(size_t) slot][5], slot) << slot;
    }

    std::vector<SimulatedSynth::StoredDump> expected;

    for (int slot = 0; slot < 128; ++slot)
        expected.push_back ({ 0, slot });

    EXPECT_TRUE (f.synth.storedDumps() == expected);
    EXPECT_EQ (f.synth.bankImage (0), bankBytes (f.state(), 0));

    // Nothing more afterwards.
    pumpMessages (400);
    EXPECT_EQ (f.dumpsSent().size(), 128u);
}

TEST (BankTransfer, TransmittingAllBanksSendsABThenC)
{
    Transfers f;
    f.chooseFromMidiMenu (300);
    f.tickUntilTheEnd();
    f.settle();

    const auto stored = f.synth.storedDumps();
    ASSERT_EQ (stored.size(), 384u);

    for (int i = 0; i < 384; ++i)
        EXPECT_TRUE (stored[(size_t) i] == (SimulatedSynth::StoredDump { i / 128, i % 128 })) << i;

    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ (f.synth.bankImage (bank), bankBytes (f.state(), bank)) << bank;

    EXPECT_EQ (f.main().getProgressOverlay(), nullptr);
}

TEST (BankTransfer, CancellingATransmissionStopsItAtOnce)
{
    Transfers f;
    const auto start = Time::getMillisecondCounterHiRes();

    // Paced by the timer for real: one program each 150 ms.
    f.chooseFromMidiMenu (101);
    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getValue() >= 4; }, longWait));
    const double elapsed = Time::getMillisecondCounterHiRes() - start;
    EXPECT_EQ (overlay->getText(), "B:5");
    EXPECT_GE (elapsed, 4 * 150 - 1);   // never sooner than the interval

    f.cancel();
    const auto sent = f.dumpsSent().size();
    EXPECT_EQ (sent, 5u);

    pumpMessages (600);
    f.settle();
    EXPECT_EQ (f.dumpsSent().size(), sent);
    EXPECT_EQ (f.synth.storedDumps().size(), sent);
    EXPECT_FALSE (f.main().isTimerRunning());

    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (f.synth.program (1, slot), slotBytes (f.state(), 1, slot));

    EXPECT_NE (f.synth.program (1, 5), slotBytes (f.state(), 1, 5));
}

TEST (BankTransfer, ATransmissionWaitsWhileTheOutputIsClosed)
{
    Transfers f;
    f.state().selectOutputPort (0);

    f.chooseFromMidiMenu (100);
    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);

    for (int i = 0; i < 5; ++i)
        f.main().transmitNextProgram();

    EXPECT_TRUE (f.state().transferActive.load());
    EXPECT_EQ (overlay->getValue(), 0);
    EXPECT_EQ (overlay->getText(), String());
    EXPECT_EQ (f.main().getTransmitSlot(), 0);

    f.cancel();
    EXPECT_FALSE (f.state().transferActive.load());
    f.main().timerCallback();
    EXPECT_FALSE (f.main().isTimerRunning());
    f.settle();
    EXPECT_TRUE (f.synth.storedDumps().empty());
}

//==============================================================================
TEST (BankTransfer, WriteSendsTheEditBufferWithTheDialogsNameAndCategoryToItsSlot)
{
    Transfers f;
    f.main().qelbutClicked (EditorButtonId::bank);   // back to the editor page
    const auto editBefore = editBytes (*f.processor);

    f.main().qelbutClicked (EditorButtonId::write);
    auto* dialog = f.main().getWriteDialog();
    ASSERT_NE (dialog, nullptr);

    // Destination B:038.
    auto& bankB = *dialog->bankBButton;
    mouse::click (bankB, bankB.getLocalBounds().getCentre());
    dialog->grid->setFirstVisibleRow (30);
    mouse::click (*dialog->grid, { 120, 7 * 26 + 13 });
    EXPECT_EQ (dialog->display->numberText, "B:038");

    // Renamed and given a category.
    mouse::click (*dialog->display, { 40, 32 });
    pumpMessages (20);
    ASSERT_NE (dialog->getRenameEditor(), nullptr);
    dialog->getRenameEditor()->textEditor.setText ("Written");
    auto& ok = dialog->getRenameEditor()->okButton;
    mouse::click (ok, ok.getLocalBounds().getCentre());
    f.menus().answerNextWithText ("Bells");
    mouse::click (*dialog->display, { 120, 10 });
    pumpMessages (30);

    auto& write = *dialog->writeButton;
    mouse::click (write, write.getLocalBounds().getCentre());
    EXPECT_FALSE (f.main().writeDialogOpen);
    EXPECT_EQ (f.main().getWriteDialog(), nullptr);
    f.settle();

    auto expected = editBefore;
    const String name ("Written         ");

    for (int i = 0; i < 16; ++i)
        expected[(size_t) (184 + i)] = (uint8) name[i];

    expected[117] = 18;

    const auto dumps = f.dumpsSent();
    ASSERT_EQ (dumps.size(), 1u);
    EXPECT_EQ (dumps[0].size(), 300u);
    EXPECT_TRUE (f.synth.storedDumps() == (std::vector<SimulatedSynth::StoredDump> { { 1, 37 } }));
    EXPECT_EQ (f.synth.program (1, 37), expected);
    EXPECT_EQ (slotBytes (f.state(), 1, 37), expected);
    EXPECT_EQ (editBytes (*f.processor), editBefore);

    // The written program reaches the bank data file at shut-down.
    f.window.reset();
    f.scripts.reset();
    f.processor.reset();

    MemoryBlock data;
    ASSERT_TRUE (FileMan::bankDataFile().loadFileAsData (data));
    ASSERT_EQ (data.getSize(), 98331u);
    const auto* slot = static_cast<const uint8*> (data.getData()) + 14 + 32768 + 37 * 256;
    EXPECT_EQ (Bytes (slot, slot + 256), expected);
}

//==============================================================================
// The bank page's FILE > "Save Program Bank A" opens the save dialog; while it
// shows, the user presses the bank page's "MIDI" and chooses "Receive Program
// Bank A", then presses Save in the dialog once 40 programs have come in. The
// editor took that press: the saved file held the 40 received programs and
// 88 old ones. Now the editor holds still while the dialog shows: no receive
// starts, and the file holds the bank as it was.
TEST (BankTransfer, ABankSavedNoLongerHoldsPartOfAReceiveStartedWhileItsDialogShowed)
{
    Transfers f;
    f.state().setFileChooserRunner (nullptr);   // the plug-in's own dialog windows
    std::vector<Bytes> before;

    for (int slot = 0; slot < 128; ++slot)
        before.push_back (slotBytes (f.state(), 0, slot));

    ASSERT_NE (before.front(), f.synth.program (0, 0));

    f.menus().answerNext (200);
    f.menus().answerSynchronously = true;
    f.main().showBankFileMenu();
    f.menus().answerSynchronously = false;
    ASSERT_TRUE (pumpUntil ([] { return testing_support::shownDialog<FileDialogWindow>() != nullptr; }));
    auto& dialog = *testing_support::shownDialog<FileDialogWindow>();
    EXPECT_EQ (dialog.getName(), "Save Mopho Program Bank");

    // The user moves the dialog, which opens over the editor, off the bank page.
    const auto editorArea = f.main().getScreenBounds();
    dialog.setTopLeftPosition (editorArea.getRight() + 10, editorArea.getY());
    ASSERT_FALSE (dialog.getScreenBounds().intersects (editorArea));

    // The 41st program is late: a receive waits after 40.
    f.synth.dropAnswer (41);
    auto& midiButton = *f.main().getBankPage()->midiButton;
    const auto menusShown = f.menus().shown.size();
    Releases releases (f.main());
    f.menus().answerNext (1);
    f.menus().answerSynchronously = true;
    mouse::click (midiButton, midiButton.getLocalBounds().getCentre());
    pumpPostedMessages();
    f.menus().answerSynchronously = false;
    EXPECT_EQ (releases.count, 1) << "the press never reached the editor";

    if (f.state().transferActive.load())
        EXPECT_TRUE (pumpUntil ([&] { auto* overlay = f.main().getProgressOverlay();
                                      return overlay != nullptr && overlay->getValue() >= 39; }, longWait));

    f.settle();
    EXPECT_EQ (f.menus().shown.size(), menusShown) << "the press on MIDI opened its menu";

    const auto file = FileMan::settingsFolder().getChildFile ("Bank A.m_b");
    dialog.getBrowser().setFileName (file.getFileName());
    auto& save = dialog.getActionButton();
    mouse::click (save, save.getLocalBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }));

    FileMan reader;
    ASSERT_TRUE (reader.loadProgramBankFile (file.getFullPathName()));
    Bank_Program saved ("saved");
    saved.loadSysexImage (reader.getProgram()->getData());
    int received = 0, old = 0;

    for (int slot = 0; slot < 128; ++slot)
    {
        const auto bytes = recordBytes (saved.copyProgram (slot));
        received += bytes == f.synth.program (0, slot) ? 1 : 0;
        old += bytes == before[(size_t) slot] ? 1 : 0;
    }

    EXPECT_EQ (old, 128) << received << " received and " << old << " old programs";
    EXPECT_EQ (received, 0);

    const auto requests = f.synth.requests();
    EXPECT_EQ (std::count_if (requests.begin(), requests.end(), [] (const auto& r) { return r.type == 5; }), 0);
    f.main().endTransfer();
}

// During a bank receive that waits after 64 programs, the librarian's PRESET
// BANK "LOAD" > "Load From Program Bank A" took the press: the host's preset
// bank got the 64 received programs and 64 old ones. Now the librarian holds
// still while the progress overlay shows, as the editor under it does: none of
// its presses and keys changes anything, and once the receive ends the same
// press loads the bank.
TEST (BankTransfer, TheLibrarianNoLongerActsOnPartOfABankDuringATransfer)
{
    Transfers f;
    auto& processor = *f.processor;
    f.main().openLibrarian();
    auto& librarian = *f.main().getLibrarian();
    auto& content = librarian.getContent();
    librarian.setTopLeftPosition (900, 440);   // clear of the progress overlay's CANCEL
    pumpMessages (30);
    ASSERT_NE (content.getPresetBankPage(), nullptr);
    auto& presetPage = *content.getPresetBankPage();

    const auto hostBank = [&] { return imageBytes (processor.getHostPresetBank().getBankBlock()); };
    const auto notesSent = [&]
    {
        const auto sent = f.backend.sentBytes (synthOutId);
        return std::count_if (sent.begin(), sent.end(), [] (uint8 b) { return (b & 0xf0) == 0x90; });
    };

    // The 65th program is late: the receive waits after 64.
    f.synth.dropAnswer (65);
    f.chooseFromMidiMenu (1);
    auto* overlay = f.main().getProgressOverlay();
    ASSERT_NE (overlay, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->getValue() >= 63; }, longWait));
    f.settle();

    const auto pressAt = [] (Component& target, Point<int> at)
    {
        mouse::click (target, at);
        pumpPostedMessages();
    };
    const auto press = [&pressAt] (Component& target) { pressAt (target, target.getLocalBounds().getCentre()); };

    struct Row
    {
        const char* what;
        int menuAnswer;   // the item a menu the press opens would choose
        std::function<void()> act;
        bool isKey = false;
    };

    auto& list = presetPage.getPresetList();
    const Row rows[] =
    {
        { "LOAD > Load From Program Bank A", PresetBankMenu::loadSynthBankA,
                                             [&] { press (presetPage.getButton (Plugin_Bank::loadButton)); } },
        { "SAVE > Save Preset Bank as",      PresetBankMenu::saveBankFile,
                                             [&] { press (presetPage.getButton (Plugin_Bank::saveButton)); } },
        { "SET CURRENT",                     0, [&] { press (presetPage.getButton (Plugin_Bank::setCurrentButton)); } },
        { "a preset row",                    0, [&] { pressAt (list, { 60, 3 * list.getRowHeight() + 8 }); } },
        { "the LIBRARY tab",                 0, [&] { press (content.getLibraryTab()); } },
        { "DONE",                            0, [&] { press (presetPage.getButton (Plugin_Bank::doneButton)); } },
        { "the close glyph",                 0, [&] { press (content.getWindowButtons()); } },
        { "the title strip, dragged",        0, [&] { mouse::drag (content, { 500, 10 }, { 400, 60 }); pumpPostedMessages(); } },
        { "Z on the keyboard strip",         0, [&] { content.getKeyPlayer().grabKeyboardFocus();
                                                      librarian.getPeer()->handleKeyPress (KeyPress ('z'));
                                                      pumpPostedMessages(); }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto bankBefore = hostBank();
        const auto editBefore = editBytes (processor);
        const auto programBefore = f.state().readPluginProgramIndex();
        const auto placeBefore = librarian.getBounds();
        const auto notesBefore = notesSent();
        const auto dialogsBefore = f.files().dialogs.size();

        ScriptedMenuRunner menus;
        menus.answerNext (row.menuAnswer);
        f.state().setMenuRunner (&menus);
        Releases releases (content);
        row.act();
        f.state().setMenuRunner (&f.menus());
        EXPECT_EQ (releases.count, row.isKey ? 0 : 1) << "the press never reached the librarian";

        int receivedInHostBank = 0;
        const auto bankAfter = hostBank();

        for (int slot = 0; slot < 64; ++slot)
            receivedInHostBank += Bytes (bankAfter.begin() + slot * 256, bankAfter.begin() + (slot + 1) * 256)
                                      == f.synth.program (0, slot) ? 1 : 0;

        EXPECT_TRUE (bankAfter == bankBefore) << receivedInHostBank << " received programs in the host's preset bank";
        EXPECT_EQ (editBytes (processor), editBefore);
        EXPECT_EQ (f.state().readPluginProgramIndex(), programBefore);
        EXPECT_TRUE (menus.shown.empty()) << "a menu opened";
        EXPECT_EQ (f.files().dialogs.size(), dialogsBefore) << "a file dialog opened";
        EXPECT_EQ (content.getPageTitle(), "PRESET BANK");
        EXPECT_FALSE (presetPage.isSetCurrentShown() || presetPage.isDialogShown()) << "a panel of the page opened";
        EXPECT_TRUE (librarian.isVisible());
        EXPECT_EQ (librarian.getBounds(), placeBefore);
        EXPECT_EQ (notesSent(), notesBefore) << "the key played on the synthesizer";
        EXPECT_TRUE (f.state().transferActive.load());

        // What a press did is undone for the next row.
        pumpUntil ([&] { return ! presetPage.isFileDialogRunning(); });

        if (presetPage.isSetCurrentShown())
            presetPage.getSetCurrentPanel()->getCancelButton().notifyClicked();

        if (content.getPageTitle() != "PRESET BANK")
            content.showPresetBankPage();

        librarian.setVisible (true);
    }

    f.cancel();
    pumpPostedMessages();

    // The same press, once the overlay has gone.
    f.menus().answerNext (PresetBankMenu::loadSynthBankA);
    press (presetPage.getButton (Plugin_Bank::loadButton));
    ASSERT_TRUE (pumpUntil ([&] { return hostBank() == bankBytes (f.state(), 0); }));
}
