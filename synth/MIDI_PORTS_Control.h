#pragma once

#include "synth/MidiDeviceListEntry.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

// The lists of the system's MIDI devices, the opened input and output, and the
// builders and senders of every outgoing message. Senders may run on any
// thread; the output they use is guarded by outputLock, which opening, closing
// and deleting the output also take, so no sender ever reaches a deleted port.
class MIDI_PORTS_Control : public juce::Component
{
public:
    explicit MIDI_PORTS_Control (MidiBackend& backendToUse);
    ~MIDI_PORTS_Control() override;

    // Device lists
    bool hasDeviceListChanged (const juce::Array<juce::MidiDeviceInfo>& devices, bool isInput) const;
    void updateDeviceList (bool isInput);
    void closeDevice (bool isInput, int index);
    void refreshInputNames();
    void refreshOutputNames();
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) const;

    // Opening (the link state decides which device and which callback)
    bool openInputAt (int index, juce::MidiInputCallback* callback);
    bool openOutputAt (int index);

    // Senders: nothing is sent while the output is closed.
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    void sendController (int channel, int controller, int value);
    void sendProgramChange (int channel, int program);
    void sendPitchBend (int channel, int value);
    void sendPolyAftertouch (int channel, int note, int value);
    void sendChannelPressure (int channel, int value);
    void sendSysex (const juce::MemoryBlock& message);
    void sendBuffer (const juce::MidiBuffer& buffer);
    static juce::MidiMessage makeMessage (const juce::uint8* bytes, int size);

    bool isOutputOpen() const noexcept  { return outputOpen.load(); }
    bool isInputOpen() const noexcept   { return inputOpen.load(); }

    juce::ReferenceCountedArray<MidiDeviceListEntry> inputs;
    juce::ReferenceCountedArray<MidiDeviceListEntry> outputs;
    juce::StringArray inputNames;
    juce::StringArray outputNames;
    std::atomic<bool> inputOpen { false };
    std::atomic<bool> outputOpen { false };
    std::atomic<int> inputIndex { -1 };
    std::atomic<int> outputIndex { -1 };
    std::atomic<int> sysexSizeMode { 0 };

    // Held by every sender while it uses the output, and by whatever replaces it.
    juce::CriticalSection outputLock;

private:
    static int statusFor (int kind, int channel) noexcept;
    static bool channelPasses (int channel) noexcept { return (unsigned int) channel <= 16u; }
    void sendBytes (std::initializer_list<int> bytes);
    MidiOutputPort* openOutputPort() const;

    MidiBackend& backend;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_PORTS_Control)
};
