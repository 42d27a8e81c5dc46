#include "synth/AutomationSender.h"
#include "synth/MidiCntrState.h"
#include <algorithm>

using namespace juce;

namespace
{
    constexpr int controllerOf (int hostIndex) noexcept
    {
        return hostIndex >= HostParam::firstController && hostIndex < HostParam::firstAftertouch
                   ? hostIndex - HostParam::firstController : -1;
    }
}

AutomationSender::AutomationSender (MidiCntrState& s)
    : Thread ("Vantorel automation"), state (s), dataEntries (std::make_unique<DataEntries>())
{
    taken.reserve ((size_t) HostParam::count + 64);
}

AutomationSender::~AutomationSender()
{
    stopSending();
}

void AutomationSender::startSending()
{
    startThread();
}

void AutomationSender::stopSending()
{
    signalThreadShouldExit();
    wake.post();
    stopThread (2000);
}

void AutomationSender::setWaitTimeoutForTests (int milliseconds) noexcept
{
    waitTimeout.store (milliseconds, std::memory_order_relaxed);
}

bool AutomationSender::sleepingForTests() const noexcept
{
    return sleeping.load (std::memory_order_acquire);
}

void AutomationSender::setAfterNumberForTests (std::function<void()> hook)
{
    afterNumberForTests = std::move (hook);
}

void AutomationSender::setAfterSendForTests (std::function<void (int)> hook)
{
    afterSendForTests = std::move (hook);
}

//==============================================================================
bool AutomationSender::isNewer (Word number, Word than) noexcept
{
    const Word distance = (number - than) & numberMask;
    return distance != 0 && distance < numberMask / 2;
}

AutomationSender::Word AutomationSender::nextNumber() noexcept
{
    return sequence.fetch_add (1, std::memory_order_acq_rel) & numberMask;
}

void AutomationSender::store (std::atomic<Word>& slot, Word number, int payload) noexcept
{
    slot.store ((number << payloadBits) | presentBit | ((Word) payload & payloadMask), std::memory_order_release);
}

void AutomationSender::push (int index, int value) noexcept
{
    if (! isPositiveAndBelow (index, HostParam::count))
        return;

    storeChange (index, value);
    stored.fetch_add (1, std::memory_order_acq_rel);
    wakeWorker();
}

void AutomationSender::wakeWorker() noexcept
{
    // Either the worker's last look before it sleeps comes after this fence
    // and finds the change stored above, or its flag is seen here: no wake-up
    // is lost. Only the push that clears the flag posts, so the semaphore's
    // count stays at one at most however many pushes come.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (workerAsleep.load (std::memory_order_relaxed) && workerAsleep.exchange (false, std::memory_order_acq_rel))
        wake.post();
}

void AutomationSender::storeChange (int index, int value) noexcept
{
    const Word number = nextNumber();
    int payload = value;

    if (afterNumberForTests)
        afterNumberForTests();

    if (index < HostParam::numProgramParams)
    {
        storeHostValue (index, number, value);

        // Sent as an NRPN of its own: the synthesizer selects that number.
        const int nrpn = state.nrpnNumbers[(size_t) index];
        selectedMsb.store ((nrpn >> 7) & 0x7f, std::memory_order_relaxed);
        selectedLsb.store (nrpn & 0x7f, std::memory_order_relaxed);
        dataMsb.store ((value >> 7) & 0x7f, std::memory_order_relaxed);
    }
    else if (index == HostParam::program)
    {
        const Word bank = entries[(size_t) HostParam::bank].load (std::memory_order_acquire);
        const int bankPlusOne = (bank & presentBit) != 0 ? (int) (bank & payloadMask) + 1 : 0;
        payload = (value & 0x7f) | (bankPlusOne << bankShift);
        lastProgramPushed.store (number, std::memory_order_release);
    }
    else
    {
        switch (controllerOf (index))
        {
            case 99:  selectedMsb.store (value & 0x7f, std::memory_order_relaxed); break;
            case 98:  selectedLsb.store (value & 0x7f, std::memory_order_relaxed); break;
            case 6:   dataMsb.store (value & 0x7f, std::memory_order_relaxed); break;

            case 100:
            case 101:
                // A registered parameter is selected: a data entry no longer names an NRPN.
                selectedMsb.store (-1, std::memory_order_relaxed);
                selectedLsb.store (-1, std::memory_order_relaxed);
                break;

            case 38:
            {
                const int msb = selectedMsb.load (std::memory_order_relaxed);
                const int lsb = selectedLsb.load (std::memory_order_relaxed);

                if (msb < 0 || lsb < 0)
                    break;   // no NRPN known: it goes out as the plain controller

                const int upper = dataMsb.load (std::memory_order_relaxed);
                const int nrpn = msb * 128 + lsb;
                auto& data = *dataEntries;
                store (data.values[(size_t) nrpn], number,
                       (value & 0x7f) | (upper >= 0 ? (upper << msbShift) | msbKnown : 0));
                data.waiting[(size_t) nrpn / 64].fetch_or (Word (1) << (nrpn % 64), std::memory_order_release);
                dataEntriesWaiting.store (true, std::memory_order_release);
                return;
            }

            default: break;
        }
    }

    store (entries[(size_t) index], number, payload);
}

void AutomationSender::storeHostValue (int index, Word number, int value) noexcept
{
    // The value first, then the byte, with a fence between them that pairs
    // with the worker's in keepHostValue.
    store (hostValues[(size_t) index], number, value);
    std::atomic_thread_fence (std::memory_order_seq_cst);
    state.setEditBufferByte (index, value);
}

// A pass is about to send a host's value of program parameter index. The
// byte the host stored stays as it is. Only where another writer (the editor,
// the synthesizer, a program change) changed it after the host does the
// worker put back the host's latest value of the parameter, which the
// synthesizer gets after that change: the latest, never the older value being
// sent, so the edit buffer never goes back behind what a host has set.
//
// No interleaving with a host thread's store (value, fence, byte) leaves an
// older byte, not even for a moment. The edit buffer reads the byte first,
// with the number of the write that stored it, then, after a fence, asks for
// the host's value: a byte read from a host thread's store comes with that
// store's value or a newer one, so it is never taken for another writer's.
// The byte is replaced only if nobody has written it since it was read; a
// host thread that stores after that read, whatever value, makes the replace
// fail (its store is the newer) or comes after it.
void AutomationSender::keepHostValue (int index)
{
    const auto& latest = hostValues[(size_t) index];

    state.chooseEditBufferByte (index, [&latest] (int byte)
    {
        const Word host = latest.load (std::memory_order_relaxed);
        return (host & presentBit) != 0 ? (int) (host & payloadMask) : byte;
    });
}

// A program change the host pushed as number programNumber replaces the edit
// buffer with its program, byte by byte: the values the host set after it
// stay (the pass sends them after the program change). The edit buffer asks
// here once it has read a byte's write, after a fence: a host thread's store
// of the value comes before its store of the byte, with a fence between, so
// either this look finds the value or the host's byte comes after the look
// and the program's byte is not stored over it.
int AutomationSender::newerHostValue (Word programNumber, int index, int programByte) const noexcept
{
    if (! isPositiveAndBelow (index, HostParam::numProgramParams))
        return programByte;

    const Word host = hostValues[(size_t) index].load (std::memory_order_relaxed);

    return (host & presentBit) != 0 && isNewer (host >> payloadBits, programNumber) ? (int) (host & payloadMask)
                                                                                      : programByte;
}

bool AutomationSender::programChangePending() const noexcept
{
    return isNewer (lastProgramPushed.load (std::memory_order_acquire), lastProgramSent.load (std::memory_order_acquire));
}

bool AutomationSender::byteMayChange (int index) const noexcept
{
    // In this order: a pass that takes the value clears the entry after it
    // declares itself running, and declares the end only once it has sent it.
    if (isPositiveAndBelow (index, HostParam::count)
         && (entries[(size_t) index].load (std::memory_order_acquire) & presentBit) != 0)
        return true;

    return passRunning.load (std::memory_order_acquire) || programChangePending();
}

bool AutomationSender::isIdle() const noexcept
{
    return ! passRunning.load (std::memory_order_acquire)
        && (sequence.load (std::memory_order_acquire) & numberMask) == sentBelow.load (std::memory_order_acquire);
}

//==============================================================================
bool AutomationSender::take (std::atomic<Word>& slot, Word bound, int target)
{
    auto word = slot.load (std::memory_order_acquire);

    for (;;)
    {
        if ((word & presentBit) == 0)
            return true;

        const Word number = word >> payloadBits;
        const Word age = (bound - number) & numberMask;

        // Pushed after the pass began: the next pass takes it, after what
        // came before it.
        if (age == 0 || age > numberMask / 2)
            return false;

        // A newer value arriving meanwhile is taken instead.
        if (slot.compare_exchange_weak (word, 0, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            taken.push_back ({ age, number, target, (int) (word & payloadMask) });
            return true;
        }
    }
}

void AutomationSender::takeDataEntries (Word bound)
{
    if (! dataEntriesWaiting.exchange (false, std::memory_order_acq_rel))
        return;

    auto& data = *dataEntries;

    for (size_t w = 0; w < data.waiting.size(); ++w)
    {
        auto bits = data.waiting[w].exchange (0, std::memory_order_acq_rel);

        for (int bit = 0; bits != 0; ++bit, bits >>= 1)
        {
            if ((bits & 1) == 0)
                continue;

            const auto nrpn = w * 64 + (size_t) bit;

            if (! take (data.values[nrpn], bound, HostParam::count + (int) nrpn))
            {
                data.waiting[w].fetch_or (Word (1) << bit, std::memory_order_release);
                dataEntriesWaiting.store (true, std::memory_order_release);
            }
        }
    }
}

bool AutomationSender::sendPending()
{
    const ScopedLock sl (sendLock);
    passRunning.store (true, std::memory_order_release);

    // Read before the sequence: a push counted here has its number below the bound.
    const Word storedBefore = stored.load (std::memory_order_acquire);
    const Word numbered = sequence.load (std::memory_order_acquire);
    const Word bound = numbered & numberMask;
    taken.clear();

    for (int i = 0; i < HostParam::count; ++i)
        take (entries[(size_t) i], bound, i);

    takeDataEntries (bound);

    // In the order of their last change: a bank before the program it
    // selects, a program before the parameters set after it.
    std::sort (taken.begin(), taken.end(), [] (const Taken& a, const Taken& b) { return a.age > b.age; });

    for (const auto& change : taken)
    {
        send (change);

        if (afterSendForTests)
            afterSendForTests (change.target);
    }

    if (storedBefore + 1 == numbered)
        sentBelow.store (bound, std::memory_order_release);

    passRunning.store (false, std::memory_order_release);
    return ! taken.empty();
}

void AutomationSender::send (const Taken& change)
{
    const int index = change.target, payload = change.payload;

    if (index >= HostParam::count)
    {
        const int upper = (payload & msbKnown) != 0 ? (payload >> msbShift) & 0x7f : -1;
        state.sendDataEntry (index - HostParam::count, upper, payload & 0x7f);
    }
    else if (index < HostParam::numProgramParams)
    {
        keepHostValue (index);
        state.sendNrpn (state.nrpnNumbers[(size_t) index], payload);

        // The editor shows what the edit buffer holds, which may be newer than the value sent.
        state.postEditBufferByte (index);
    }
    else if (index == HostParam::program)
    {
        if (const int bankPlusOne = payload >> bankShift; bankPlusOne > 0)
            state.currentBank = bankPlusOne - 1;

        state.selectBankProgram (state.currentBank.load(), payload & 0x7f, true, false,
                                 [this, number = change.number] (int i, int programByte)
                                 {
                                     return newerHostValue (number, i, programByte);
                                 });

        lastProgramSent.store (change.number, std::memory_order_release);
    }
    else
    {
        state.sendController (index, payload);
    }
}

void AutomationSender::flush()
{
    sendPending();
}

void AutomationSender::run()
{
    while (! threadShouldExit())
    {
        // Asleep from here, unless the last look below finds something: a
        // push from now on wakes the worker.
        workerAsleep.store (true, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_seq_cst);

        if (sendPending())
        {
            // Awake after all. A push that cleared the flag first posts: that
            // post is taken here, so that the count does not grow.
            if (! workerAsleep.exchange (false, std::memory_order_acq_rel))
                wake.wait (waitTimeout.load (std::memory_order_relaxed));

            continue;
        }

        sleeping.store (true, std::memory_order_release);
        wake.wait (waitTimeout.load (std::memory_order_relaxed));
        sleeping.store (false, std::memory_order_release);
    }

    sendPending();
}
