#pragma once

#include "synth/MidiBackend.h"

namespace bench
{
    // A MIDI output that only counts the messages it is given, so a figure
    // holds the plug-in's work and nothing of a device driver.
    struct CountingOutput : MidiOutputPort
    {
        explicit CountingOutput (long long& c) : count (c) {}
        void startBackgroundThread() override {}
        void stopBackgroundThread() override {}
        void clearAllPendingMessages() override {}
        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double, double) override { count += buffer.getNumEvents(); }
        void sendMessageNow (const juce::MidiMessage&) override { ++count; }
        long long& count;
    };
}
