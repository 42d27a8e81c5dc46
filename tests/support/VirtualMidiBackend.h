#pragma once

#include "synth/MidiBackend.h"
#include <functional>
#include <memory>
#include <vector>

namespace testing_support
{
    // MIDI devices that exist only in the test process, in place of the
    // operating system's MIDI service.
    //
    // - Device lists are set by the test and may change at any time (plugging
    //   and unplugging). A device can be made to refuse opening, and an output
    //   to take its time opening, or its sending (until the test releases it).
    // - Every opened output records what it was asked to do, in order: blocks
    //   (each message with its sample position), pieces sent at once, and the
    //   clearing, stopping and starting of its background thread. Blocks queued
    //   while the background thread is stopped wait, as with a real output, and
    //   go on the wire when it starts again; clearing drops them.
    // - The "wire" of an output can be connected to a receiver (a simulated
    //   synthesizer), which gets the bytes on the sending thread.
    // - Messages can be delivered to the callback of an opened, started input,
    //   either on the calling thread or on a thread of the backend that stands in
    //   for the operating system's MIDI input thread. Deliveries to one input
    //   never overlap, and stopping or closing an input waits for a delivery in
    //   progress, as a real input does.
    //
    // The link state owns its backend; share() hands it a second handle on the
    // same devices, so the test keeps this object and its records for itself.
    class VirtualMidiBackend : public MidiBackend
    {
    public:
        VirtualMidiBackend();
        ~VirtualMidiBackend() override;

        std::unique_ptr<MidiBackend> share() const;

        struct Device
        {
            juce::String name, identifier;
        };

        void setInputs (const std::vector<Device>& devices);
        void setOutputs (const std::vector<Device>& devices);
        void refuseOpening (const juce::String& identifier, bool refuse = true);

        // An output whose opening takes until it is released: whoever opens it
        // waits in openOutput (holding whatever locks it holds) meanwhile.
        void holdOpening (const juce::String& identifier, bool hold = true);

        // Waits until someone is waiting to open a held output; false on timeout.
        bool waitForHeldOpener (int timeoutMilliseconds = 10000);

        // An output whose blocks wait in sendBlockOfMessages, on the sender's
        // thread (holding whatever locks it holds), until it is released.
        void holdSending (const juce::String& identifier, bool hold = true);

        // Waits until a sender is waiting on a held output; false on timeout.
        bool waitForHeldSender (int timeoutMilliseconds = 10000);

        // MidiBackend
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
        std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

        //==============================================================================
        // Outputs
        struct OutputEvent
        {
            enum Kind { block, sendNow, clearPending, startThread, stopThread };

            Kind kind = block;
            std::vector<std::vector<juce::uint8>> messages;   // block: its messages; sendNow: the one piece
            std::vector<int> positions;                        // block: the sample position of each message
            double startAt = 0.0, samplesPerSecond = 0.0;      // block: the timing arguments
            bool threadRunning = false;                        // the background thread's state at this event
        };

        std::vector<OutputEvent> outputEvents (const juce::String& identifier) const;

        // Every message of every block and every piece sent at once, in call order.
        std::vector<std::vector<juce::uint8>> sentMessages (const juce::String& identifier) const;

        // The same, joined into one byte stream.
        std::vector<juce::uint8> sentBytes (const juce::String& identifier) const;

        void clearOutputLog (const juce::String& identifier);

        // Connecting another receiver (or none) waits for bytes still on their
        // way to the previous one.
        using WireReceiver = std::function<void (const juce::uint8* bytes, int size)>;
        void connectWire (const juce::String& outputIdentifier, WireReceiver receiver);

        //==============================================================================
        // Inputs
        bool isInputStarted (const juce::String& identifier) const;

        // Delivers on the calling thread; false when the input is not open and started.
        bool deliver (const juce::String& identifier, const juce::MidiMessage& message);

        // Delivers later, in order, on the backend's input thread.
        void deliverFromInputThread (const juce::String& identifier, const juce::MidiMessage& message);

        // Waits until the input thread has delivered everything queued so far.
        bool waitForInputThread (int timeoutMilliseconds = 10000);

        //==============================================================================
        struct Counts
        {
            int opens = 0, closes = 0, refusals = 0, starts = 0, stops = 0;

            int live() const noexcept { return opens - closes; }
        };

        // Inputs: starts/stops of the input. Outputs: of the background thread.
        Counts inputCounts (const juce::String& identifier) const;
        Counts outputCounts (const juce::String& identifier) const;

        struct Hub;

    private:
        explicit VirtualMidiBackend (std::shared_ptr<Hub> sharedHub);

        std::shared_ptr<Hub> hub;
    };

    // Bytes of a message, for comparisons in tests.
    std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message);
}
