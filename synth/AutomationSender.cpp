#include "synth/AutomationSender.h"
#include "synth/MidiCntrState.h"
#include <algorithm>

using namespace juce;

AutomationSender::AutomationSender (MidiCntrState& s)
    : Thread ("Vantorel automation"), state (s)
{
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
    wake.signal();
    stopThread (2000);
}

void AutomationSender::push (int index, int value) noexcept
{
    if (! isPositiveAndBelow (index, HostParam::count))
        return;

    {
        const SpinLock::ScopedLockType sl (pushLock);
        bool queued = false;

        if (! spilled.load (std::memory_order_relaxed))
        {
            const auto scope = fifo.write (1);

            if (scope.blockSize1 + scope.blockSize2 > 0)
            {
                items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { index, value };
                queued = true;
            }
            else
            {
                // The FIFO is full: this value and every later one wait in the
                // table until the worker takes it, so none overtakes an older one.
                spilled.store (true);
            }
        }

        if (! queued)
        {
            spilledPending[(size_t) index] = true;
            spilledValues[(size_t) index] = value;
            spilledSequence[(size_t) index] = nextSequence++;
        }
    }

    wake.signal();
}

void AutomationSender::send (int index, int value)
{
    if (index < HostParam::numProgramParams)
    {
        state.sendNrpn (state.nrpnNumbers[(size_t) index], value);
        state.postMessage (MidiStateCode::parameterChanged, 0, index, value);
    }
    else
    {
        state.sendController (index, value);
    }
}

bool AutomationSender::sendPending()
{
    const ScopedLock sl (sendLock);
    bool sentAny = false;

    for (;;)
    {
        while (fifo.getNumReady() > 0)
        {
            Item item {};

            {
                const auto scope = fifo.read (1);
                item = items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            }

            send (item.index, item.value);
            sentAny = true;
        }

        if (! spilled.load())
            return sentAny;

        size_t count = 0;

        {
            const SpinLock::ScopedLockType pl (pushLock);

            // Items queued before the spill began come first. While spilled,
            // nothing new enters the FIFO, so once it is empty here every
            // older item has been sent.
            if (fifo.getNumReady() > 0)
                continue;

            for (int i = 0; i < HostParam::count; ++i)
            {
                if (spilledPending[(size_t) i])
                {
                    taken[count++] = { spilledSequence[(size_t) i], i, spilledValues[(size_t) i] };
                    spilledPending[(size_t) i] = false;
                }
            }

            spilled.store (false);
        }

        // Sent in the order the parameters last changed (a bank before the
        // program it selects, for instance); anything pushed from now on goes
        // through the FIFO and comes after these.
        std::sort (taken.begin(), taken.begin() + (std::ptrdiff_t) count,
                   [] (const Spilled& a, const Spilled& b) { return a.sequence < b.sequence; });

        for (size_t i = 0; i < count; ++i)
            send (taken[i].index, taken[i].value);

        sentAny = sentAny || count > 0;
    }
}

void AutomationSender::flush()
{
    if (isThreadRunning())
    {
        while (fifo.getNumReady() > 0 || spilled.load())
        {
            wake.signal();
            Thread::sleep (1);
        }

        const ScopedLock sl (sendLock);   // waits for the items being sent
    }
    else
    {
        sendPending();
    }
}

void AutomationSender::run()
{
    while (! threadShouldExit())
    {
        wake.wait (100);
        sendPending();
    }

    sendPending();
}
