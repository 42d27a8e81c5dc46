/*
 * A MidiBackend for tests with no devices: both device lists come back empty and each open call
 * returns nullptr, so the code under test sees no MIDI ports.
 */
#pragma once

#include "synth/MidiBackend.h"

namespace testing_support
{
    // A MIDI service without devices: nothing is listed, nothing opens.
    class NoMidiBackend : public MidiBackend
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override  { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return {}; }
        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return nullptr; }
        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { return nullptr; }
    };
}
