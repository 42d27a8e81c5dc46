#include "library/BankTestSupport.h"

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
