#pragma once

#include "synth/HostRouting.h"
#include "synth/SynthTypes.h"

class MidiCntrState;

// The host routing of the VST2 module: the 184 program parameters are its only
// host parameters; program selections and wheel moves made in the editor reach
// the host as MIDI events in the host MIDI queue (bank select and program
// change, pitch wheel, controller 1); nothing the synthesizer sends is passed
// on to the host, and a bank select from the synthesizer brings that bank's
// current program into the edit buffer at once. A VST2 host records every
// value it is sent as automation, so a replaced edit buffer only has the host
// refresh its display.
class Vst2HostRouting : public HostRouting
{
public:
    static constexpr int numParameters = HostParam::numProgramParams;
    static constexpr int tooltipDelay = 200;

    // The host's "update display" request. The interface headers this module
    // is built with leave it unnumbered, so JUCE's own request through
    // updateHostDisplay reaches no real host.
    static constexpr juce::int32 updateDisplayOpcode = 42;

    explicit Vst2HostRouting (MidiCntrState& state);

    int numHostParameters() const noexcept override        { return numParameters; }
    bool titlesEveryParameter() const noexcept override    { return false; }
    int tooltipDelayMs() const noexcept override           { return tooltipDelay; }
    bool opensEditorAtSmallestSize() const noexcept override { return false; }

    void reportProgramSelection (int channel, int bank, int program) override;
    void reportWheel (bool pitch, int position) override;
    void handleIncomingForHost (const juce::MidiMessage& message) override;
    void receiveBankSelect (int bank, const juce::MidiMessage& message) override;
    bool feedsSysexStep (const juce::MidiMessage& message) const noexcept override;
    int reportEditBuffer (RavlexAudioProcessor& processor, bool programChanged) override;
    void setHostCallback (HostCallback&& callback) override;

private:
    MidiCntrState& state;

    juce::CriticalSection callbackLock;   // the wrapper hands the callback over on the host's thread
    HostCallback hostCallback;

    JUCE_DECLARE_NON_COPYABLE (Vst2HostRouting)
};
