#pragma once

#include "synth/SynthTypes.h"
#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

class MidiCntrState;

// Host automation that arrives on the audio thread (or any thread other than
// the message thread) is stored at once by the processor; what follows (the
// MIDI to the synthesizer and the message for the editor) is handed to this
// worker through a FIFO, in order. push() never allocates and never waits on
// the MIDI output or on listeners. Hosts may automate from more than one thread
// at once (the audio thread and a thread of their own), so producers take
// turns on a spin lock held only while one item is written.
//
// Nothing pushed is lost. When the FIFO is full (the worker held up, say, by
// a port that is being opened), push() notes the value in a fixed table of one
// entry per host parameter instead, and from then on every push goes there
// until the worker has taken the table: the worker sends the FIFO first, then
// the latest value of every parameter the table holds, in the order those
// parameters last changed, then goes back to the FIFO. So the synthesizer and
// the editor always end on the host's last value of each parameter, and
// nothing newer is ever sent before something older.
class AutomationSender : private juce::Thread
{
public:
    explicit AutomationSender (MidiCntrState& state);
    ~AutomationSender() override;

    // Queues host parameter index (0 to HostParam::count - 1) with its new
    // value; other indices are ignored.
    void push (int index, int value) noexcept;

    void startSending();
    void stopSending();

    // Blocks until everything pushed so far has been sent (tests, shut-down).
    void flush();

private:
    void run() override;
    bool sendPending();
    void send (int index, int value);

    struct Item { int index; int value; };
    static constexpr int capacity = 8192;

    MidiCntrState& state;
    juce::AbstractFifo fifo { capacity };     // one reader (the worker); writers under pushLock
    juce::SpinLock pushLock;
    std::array<Item, capacity> items {};

    // The overflow table (under pushLock): while spilled, pushes land here,
    // one entry per host parameter, each with the latest value and the
    // sequence number of its last change.
    struct Spilled { juce::uint64 sequence; int index; int value; };
    std::atomic<bool> spilled { false };
    std::array<bool, HostParam::count> spilledPending {};
    std::array<int, HostParam::count> spilledValues {};
    std::array<juce::uint64, HostParam::count> spilledSequence {};
    juce::uint64 nextSequence = 0;

    // The worker's copy of the table, taken under pushLock and sent without it.
    std::array<Spilled, HostParam::count> taken {};

    juce::WaitableEvent wake;
    juce::CriticalSection sendLock;   // held while items are being sent (flush waits on it)
};
