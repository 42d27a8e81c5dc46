#include "synth/MidiTestSupport.h"
#include <atomic>

using namespace juce;
using namespace midi_test;

// A bank receive cancelled while a program request is still out: the answer
// that arrives afterwards belongs to its bank slot and must not replace the
// edit buffer the user was working on.
namespace
{
    std::atomic<uint32> fakeNow { 100000 };
    uint32 fakeClock()   { return fakeNow.load(); }

    struct CancelFixture
    {
        CancelFixture()
        {
            link->setMillisecondClock (&fakeClock);

            // The user's unsaved edits and where the edit buffer came from.
            link->setEditBufferByte (20, 99);
            link->setEditBufferByte (95, 140);
            link->currentBank = 0;
            link->currentProgram = 5;
        }

        // Receives bank 1 until the answer to request number `stallAt` (from 1) is lost.
        void receiveUntilStalled (int stallAt)
        {
            synth.dropAnswer (stallAt);
            link->startBankReceive (TransferMode::receiveBank, 1);
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return (int) synth.requests().size() == stallAt; }, 60000));
            ASSERT_TRUE (synth.waitUntilIdle());
        }

        void answerLate (int bank, int program)
        {
            synth.sendRaw (message (SimulatedSynth::programDump (bank, program, synth.program (bank, program).data())));
            ASSERT_TRUE (synth.waitUntilIdle());
        }

        Bytes slot (int bank, int program)
        {
            const auto record = link->getSynthBank (bank)->copyProgram (program);
            return Bytes (record.begin(), record.end());
        }

        std::vector<int> takeCodes()
        {
            std::vector<int> codes;
            for (const auto& p : link.takePosted())
                codes.push_back (p.code);
            return codes;
        }

        SynthDevices backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        LinkState link { backend };
    };
}

TEST (BankReceiveCancel, CancelledBankReceiveAnswerNeverReplacesTheEditBuffer)
{
    CancelFixture f;
    f.receiveUntilStalled (4);             // programs 0 to 2 came; the request for 3 is out
    const auto edited = f.link.editBuffer();
    f.link.takePosted();

    f.link->endTransfer();                 // "CANCEL"
    f.answerLate (1, 3);

    EXPECT_EQ (f.link.editBuffer(), edited);
    EXPECT_EQ (f.link->currentBank.load(), 0);
    EXPECT_EQ (f.link->currentProgram.load(), 5);
    EXPECT_EQ (f.slot (1, 3), f.synth.program (1, 3));
    EXPECT_EQ (f.takeCodes(), std::vector<int> { MidiStateCode::bankChanged });
    EXPECT_EQ (f.synth.requests().size(), 4u);   // nothing more was asked

    // Only that one answer: any later dump is a single program again.
    f.answerLate (1, 3);
    EXPECT_EQ (f.link.editBuffer(), f.synth.program (1, 3));
    EXPECT_EQ (f.link->currentBank.load(), 1);
    EXPECT_EQ (f.link->currentProgram.load(), 3);
    EXPECT_EQ (f.takeCodes(), (std::vector<int> { MidiStateCode::bankChanged, MidiStateCode::editBufferReplaced }));
}

TEST (BankReceiveCancel, OnlyTheOutstandingProgramWithinTwoSecondsIsKeptFromTheEditBuffer)
{
    struct Case { const char* what; int bank, program; uint32 afterMs; bool keepsEditBuffer; };

    const Case cases[] =
    {
        { "the awaited program at once",            1, 3, 0,    true },
        { "the awaited program at two seconds",     1, 3, 2000, true },
        { "the awaited program after two seconds",  1, 3, 2001, false },
        { "another program of the bank",            1, 4, 10,   false },
        { "the same program of another bank",       2, 3, 10,   false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CancelFixture f;
        f.receiveUntilStalled (4);
        const auto edited = f.link.editBuffer();

        f.link->endTransfer();
        fakeNow += c.afterMs;
        f.answerLate (c.bank, c.program);

        EXPECT_EQ (f.slot (c.bank, c.program), f.synth.program (c.bank, c.program));
        EXPECT_EQ (f.link.editBuffer() == edited, c.keepsEditBuffer);
        EXPECT_EQ (f.link->currentProgram.load(), c.keepsEditBuffer ? 5 : c.program);
    }
}

TEST (BankReceiveCancel, FinishedReceiveLeavesNoAnswerAwaited)
{
    CancelFixture f;
    f.link->startBankReceive (TransferMode::receiveBank, 2);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! f.link->transferActive.load(); }, 60000));
    ASSERT_TRUE (f.synth.waitUntilIdle());

    // The editor's end of a finished transfer is no cancel.
    f.link->endTransfer();
    f.answerLate (2, 127);
    EXPECT_EQ (f.link.editBuffer(), f.synth.program (2, 127));
    EXPECT_EQ (f.link->currentBank.load(), 2);
}
