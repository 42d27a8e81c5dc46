/*
 * Adapts JUCE's MidiInput and MidiOutput to the MidiInputPort and MidiOutputPort seams. Each
 * adapter owns its JUCE device and forwards every call unchanged, while JuceMidiBackend lists the
 * system's devices and wraps whatever openDevice returns.
 */
#include "synth/MidiBackend.h"

using namespace juce;

namespace
{
    class JuceInputPort : public MidiInputPort
    {
    public:
        explicit JuceInputPort (std::unique_ptr<MidiInput> in) : input (std::move (in)) {}
        // The device is stopped before its unique_ptr deletes it, so a wrapped input never reaches
        // deletion while still running.
        ~JuceInputPort() override { input->stop(); }
        void start() override     { input->start(); }
        void stop() override      { input->stop(); }

    private:
        std::unique_ptr<MidiInput> input;
    };

    class JuceOutputPort : public MidiOutputPort
    {
    public:
        explicit JuceOutputPort (std::unique_ptr<MidiOutput> out) : output (std::move (out)) {}
        void startBackgroundThread() override   { output->startBackgroundThread(); }
        void stopBackgroundThread() override    { output->stopBackgroundThread(); }
        void clearAllPendingMessages() override { output->clearAllPendingMessages(); }

        void sendBlockOfMessages (const MidiBuffer& buffer, double startAt, double rate) override
        {
            // The caller's start time and rate are forwarded as given; MIDI_PORTS_Control passes
            // the millisecond counter at 1000 per second.
            output->sendBlockOfMessages (buffer, startAt, rate);
        }

        void sendMessageNow (const MidiMessage& message) override { output->sendMessageNow (message); }

    private:
        std::unique_ptr<MidiOutput> output;
    };
}

Array<MidiDeviceInfo> JuceMidiBackend::getAvailableInputs()   { return MidiInput::getAvailableDevices(); }
Array<MidiDeviceInfo> JuceMidiBackend::getAvailableOutputs()  { return MidiOutput::getAvailableDevices(); }

std::unique_ptr<MidiInputPort> JuceMidiBackend::openInput (const String& identifier, MidiInputCallback* callback)
{
    // A device that fails to open gives null rather than an empty adapter, and callers check this
    // to report the port closed.
    if (auto input = MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceInputPort> (std::move (input));

    return nullptr;
}

std::unique_ptr<MidiOutputPort> JuceMidiBackend::openOutput (const String& identifier)
{
    if (auto output = MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));

    return nullptr;
}
