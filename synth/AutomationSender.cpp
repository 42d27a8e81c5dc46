#include "synth/AutomationSender.h"
#include "synth/MidiCntrState.h"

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

bool AutomationSender::push (int index, int value) noexcept
{
    {
        const SpinLock::ScopedLockType sl (pushLock);
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { index, value };
    }

    wake.signal();
    return true;
}

bool AutomationSender::sendPending()
{
    const ScopedLock sl (sendLock);
    bool sentAny = false;

    while (fifo.getNumReady() > 0)
    {
        Item item {};

        {
            const auto scope = fifo.read (1);
            item = items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        if (item.index < HostParam::numProgramParams)
        {
            state.sendNrpn (state.nrpnNumbers[(size_t) item.index], item.value);
            state.postMessage (MidiStateCode::parameterChanged, 0, item.index, item.value);
        }
        else
        {
            state.sendController (item.index, item.value);
        }

        sentAny = true;
    }

    return sentAny;
}

void AutomationSender::flush()
{
    if (isThreadRunning())
    {
        while (fifo.getNumReady() > 0)
        {
            wake.signal();
            Thread::sleep (1);
        }

        const ScopedLock sl (sendLock);   // waits for the item being sent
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
