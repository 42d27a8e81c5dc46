#pragma once

#include <juce_core/juce_core.h>
#include <array>

class MidiCntrState;

// Host automation that arrives on the audio thread (or any thread other than
// the message thread) is stored at once by the processor; what follows (the
// MIDI to the synthesizer and the message for the editor) is handed to this
// worker through a FIFO, in order. push() never allocates and never waits on
// the MIDI output or on listeners. Hosts may automate from more than one thread
// at once (the audio thread and a thread of their own), so producers take
// turns on a spin lock held only while one item is written.
class AutomationSender : private juce::Thread
{
public:
    explicit AutomationSender (MidiCntrState& state);
    ~AutomationSender() override;

    // Queues host parameter index with its new value; false when the FIFO is full.
    bool push (int index, int value) noexcept;

    void startSending();
    void stopSending();

    // Blocks until everything pushed so far has been sent (tests, shut-down).
    void flush();

private:
    void run() override;
    bool sendPending();

    struct Item { int index; int value; };
    static constexpr int capacity = 8192;

    MidiCntrState& state;
    juce::AbstractFifo fifo { capacity };     // one reader (the worker); writers under pushLock
    juce::SpinLock pushLock;
    std::array<Item, capacity> items {};
    juce::WaitableEvent wake;
    juce::CriticalSection sendLock;   // held while items are being sent (flush waits on it)
};
