#pragma once

#include "synth/HostRouting.h"
#include <atomic>

class MidiCntrState;

// The host routing of the VST3 module, and of every wrapper other than VST2:
// 443 host parameters; program selections, wheels and what the synthesizer
// plays or moves reach the host as host parameters (program 184, bank 217,
// controllers, aftertouch, pitch bend 441, channel pressure) and notes as host
// MIDI; a replaced edit buffer is reported value by value.
//
// The editor first shows itself at its smallest size only in a VST3 host whose
// name says it keeps the view's first size as its window's smallest for good
// (Ardour, and Mixbus, which is built on it); every other host, and a host
// that gives no name, gets the editor at its size at once.
class Vst3HostRouting : public HostRouting
{
public:
    static constexpr int tooltipDelay = 700;

    // vst3Wrapper: the VST3 wrapper, whose hosts need a title for each
    // parameter and name themselves to it.
    Vst3HostRouting (MidiCntrState& state, bool vst3Wrapper);

    // True for the name of a host whose editor window never gets smaller than
    // the view's first size.
    static bool keepsFirstViewSizeAsSmallest (const juce::String& hostName);

    int numHostParameters() const noexcept override;
    bool titlesEveryParameter() const noexcept override    { return vst3; }
    int tooltipDelayMs() const noexcept override           { return tooltipDelay; }
    bool opensEditorAtSmallestSize() const noexcept override { return vst3 && firstSizeIsSmallest.load(); }
    void setHostName (const juce::String& name) override;

    void reportProgramSelection (int channel, int bank, int program) override;
    void reportWheel (bool pitch, int position) override;
    void handleIncomingForHost (const juce::MidiMessage& message) override;
    void receiveBankSelect (int bank, const juce::MidiMessage& message) override;
    bool feedsSysexStep (const juce::MidiMessage& message) const noexcept override;
    int reportEditBuffer (RavlexAudioProcessor& processor, bool programChanged) override;

private:
    MidiCntrState& state;
    const bool vst3;
    std::atomic<bool> firstSizeIsSmallest { false };   // set on the host's thread, read on the message thread

    JUCE_DECLARE_NON_COPYABLE (Vst3HostRouting)
};
