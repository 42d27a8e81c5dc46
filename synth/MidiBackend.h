#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

// The one seam under the MIDI ports: device lists, opening an input with a
// callback, opening an output, queueing a block and sending at once. The
// product uses JuceMidiBackend (JUCE's MidiInput and MidiOutput); tests install
// a virtual backend.

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;
    virtual void clearAllPendingMessages() = 0;
    virtual void sendBlockOfMessages (const juce::MidiBuffer& buffer,
                                      double millisecondCounterToStartAt,
                                      double samplesPerSecondForBuffer) = 0;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

class MidiBackend
{
public:
    virtual ~MidiBackend() = default;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};

// The operating system's MIDI service, through JUCE.
class JuceMidiBackend : public MidiBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
};
