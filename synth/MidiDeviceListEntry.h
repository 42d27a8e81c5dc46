#pragma once

#include "synth/MidiBackend.h"

// One known MIDI device, shared between the device list and whoever holds it.
// Releasing the last reference closes a device that is still open.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& info)
        : name (info.name), identifier (info.identifier) {}

    ~MidiDeviceListEntry() override
    {
        if (input != nullptr)
            input->stop();

        input.reset();
        output.reset();
    }

    juce::String name;
    juce::String identifier;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceListEntry)
};
