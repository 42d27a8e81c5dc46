#pragma once

#include "synth/SynthTypes.h"
#include "synth/Bank_Program.h"
#include "synth/WakeSemaphore.h"
#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MidiCntrState;

// Host automation that arrives on a thread other than the message thread (the
// audio thread above all) is stored at once by the processor; what follows,
// the MIDI to the synthesizer and the message for the editor, is left to this
// worker. push() is wait-free: it takes no lock and allocates nothing; it
// writes a few atomic words and, when the worker has declared itself asleep,
// wakes it through a semaphore that never makes the poster wait. The worker
// sleeps until a push wakes it (or waitTimeoutMs passes), so it costs nothing
// while no automation comes and sends the first change after a quiet time at
// once.
//
// A program parameter's value is stored in the edit buffer by push itself, so
// that a host reads it back at once. The worker does not store it again as it
// sends it (the value it sends may be older than one a host thread has stored
// since): it puts the host's latest value back only where another writer
// changed the byte after the host did (keepHostValue), and a program change
// it applies keeps the values the host set after that program change.
//
// Each host parameter has one entry: its latest value not yet sent, with its
// number in the order of all pushes. A pass of the worker takes every entry
// pushed before the pass began and sends them in the order of their last
// change; values of one parameter that come faster than the passes are merged
// into the latest. So, however long the worker is held up, nothing is lost and
// nothing newer is sent before something older: the synthesizer, the edit
// buffer and the editor end where the same calls, each sent before the next,
// would leave them. Two kinds of change depend on an earlier one, which a
// later change of that one must not alter, so they carry it with them:
// - a program change carries the bank the host set before it, while that bank
//   still waits here (the bank only goes out with a program change);
// - a data entry (controller 38) carries the NRPN that the changes before it
//   selected (controllers 99 and 98, or a program parameter's own NRPN) and
//   the upper half of its value (controller 6), and is kept per NRPN, so that
//   entries on several NRPNs each land on their own.
// The order is that of each thread's calls; calls made by two threads at the
// same moment have no order between them.
class AutomationSender : private juce::Thread
{
public:
    explicit AutomationSender (MidiCntrState& state);
    ~AutomationSender() override;

    // Any thread, wait-free: host parameter index (0 to HostParam::count - 1)
    // has a new value, in the parameter's own units; other indices are ignored.
    // A program parameter's value is in the edit buffer when this returns.
    void push (int index, int value) noexcept;

    // What was pushed may still move program parameter index away from its
    // byte in the edit buffer: a value of it waits or a pass is sending one
    // (the synthesizer gets it after whatever changed the byte meanwhile, and
    // the worker then puts the host's latest value back), or a program change
    // waits (it replaces the edit buffer). Only when this is false does a
    // value equal to the byte, read after this call, mean no change.
    bool byteMayChange (int index) const noexcept;

    // Nothing pushed waits or is being sent: a change made on the message
    // thread may go out at once without overtaking an older one.
    bool isIdle() const noexcept;

    void startSending();
    void stopSending();

    // Sends everything pushed before the call, on the calling thread (after a
    // pass of the worker in progress), and returns when it is sent (tests,
    // shut-down).
    void flush();

    // How long the worker sleeps at most without a push waking it (it looks
    // once more then; stopSending wakes it too). An idle worker wakes only
    // this often.
    static constexpr int waitTimeoutMs = 1000;

    // Tests: another longest sleep (from the next one on), and whether the
    // worker sleeps now, after its last look found nothing waiting.
    void setWaitTimeoutForTests (int milliseconds) noexcept;
    bool sleepingForTests() const noexcept;

    // Tests: called by every push between taking its number and storing its
    // change, the moment a pass may begin; set only while nothing pushes.
    void setAfterNumberForTests (std::function<void()> hook);

    // Tests: called by a pass after each change it sends, with its target (a
    // host parameter, or HostParam::count + an NRPN number); set only while
    // no pass runs.
    void setAfterSendForTests (std::function<void (int target)> hook);

private:
    using Word = juce::uint64;

    // A waiting change in one word: its number in the order of pushes above
    // payloadBits, a presence bit and the payload; 0 when nothing waits.
    static constexpr int payloadBits = 21;
    static constexpr Word presentBit = Word (1) << (payloadBits - 1);
    static constexpr Word payloadMask = presentBit - 1;
    static constexpr Word numberMask = (Word (1) << (64 - payloadBits)) - 1;
    static constexpr int numNrpns = 16384;

    // Payload of a program change: the program, and above it the bank + 1
    // it goes out with (0: the current bank).
    static constexpr int bankShift = 7;

    // Payload of a data entry: the value's lower and upper halves, and
    // whether the upper half is known (set since the NRPN was selected).
    static constexpr int msbShift = 7, msbKnown = 1 << 14;

    struct Taken
    {
        Word age, number;   // age: how long before the pass began it was pushed
        int target;         // a host parameter, or HostParam::count + an NRPN number
        int payload;
    };

    // A pushed program change has not replaced the edit buffer yet.
    bool programChangePending() const noexcept;

    static bool isNewer (Word number, Word than) noexcept;
    Word nextNumber() noexcept;
    void storeChange (int index, int value) noexcept;
    void storeHostValue (int index, Word number, int value) noexcept;
    void keepHostValue (int index);
    int newerHostValue (Word programNumber, int index, int programByte) const noexcept;
    void wakeWorker() noexcept;
    static void store (std::atomic<Word>& slot, Word number, int payload) noexcept;
    bool take (std::atomic<Word>& slot, Word bound, int target);
    void takeDataEntries (Word bound);
    bool sendPending();
    void send (const Taken& change);
    void run() override;

    MidiCntrState& state;

    std::atomic<Word> sequence { 1 };

    // Pushes that have stored their change: one less than sequence unless a
    // push has its number but has not stored yet.
    std::atomic<Word> stored { 0 };
    std::array<std::atomic<Word>, HostParam::count> entries {};

    // Each program parameter's latest value from the host, with its number
    // (0 until the host sets it): stored before the byte, so that the worker,
    // reading it after the byte, never takes it for older than that byte.
    std::array<std::atomic<Word>, HostParam::numProgramParams> hostValues {};

    // Data entries by NRPN number, with a bit per number marking those that wait.
    struct DataEntries
    {
        std::array<std::atomic<Word>, numNrpns> values;
        std::array<std::atomic<Word>, numNrpns / 64> waiting;
    };

    std::unique_ptr<DataEntries> dataEntries;
    std::atomic<bool> dataEntriesWaiting { false };

    // The NRPN selection (controllers 99 and 98) and data entry MSB (6) that
    // the changes pushed so far leave on the synthesizer; -1 where none set it.
    std::atomic<int> selectedMsb { -1 }, selectedLsb { -1 }, dataMsb { -1 };

    std::atomic<Word> lastProgramPushed { 0 }, lastProgramSent { 0 };

    // Every change numbered below sentBelow has been sent, unless a pass runs.
    // A pass that began while a push had its number but had not stored its
    // change leaves it as it was: it cannot tell which change it missed.
    std::atomic<Word> sentBelow { 1 };
    std::atomic<bool> passRunning { false };

    // Set by the worker before its last look for changes, cleared by the push
    // that then wakes it (the first one only) or by the worker itself.
    std::atomic<bool> workerAsleep { false };
    WakeSemaphore wake;
    std::atomic<int> waitTimeout { waitTimeoutMs };
    std::atomic<bool> sleeping { false };   // in the wait after a look that found nothing
    std::function<void()> afterNumberForTests;
    std::function<void (int)> afterSendForTests;

    std::vector<Taken> taken;   // under sendLock
    juce::CriticalSection sendLock;   // one pass at a time (the worker's or a flush's)
};
