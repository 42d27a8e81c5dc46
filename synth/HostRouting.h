#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

class RavlexAudioProcessor;

// How the plug-in meets its host, where the VST3 module (Vst3HostRouting)
// and the VST2 module (Vst2HostRouting) differ: how many host parameters there
// are, how the editor's program selections and wheel moves and the
// synthesizer's own messages reach the host, how the host learns of a replaced
// edit buffer, and the editor's tooltip delay.
//
// The processor picks one when it is created, from the client wrapper that
// creates it, and hands it to the link state, which owns it; everything else
// asks this object and never the wrapper.
class HostRouting
{
public:
    virtual ~HostRouting() = default;

    // Host parameters offered; the first 184 are the program parameters.
    virtual int numHostParameters() const noexcept = 0;

    // Whether a parameter without a name of its own shows its long name.
    virtual bool titlesEveryParameter() const noexcept = 0;

    // Delay of the editor's tooltips.
    virtual int tooltipDelayMs() const noexcept = 0;

    // Whether the editor first shows itself at its smallest size and asks the
    // host for the size it opens at once it is on screen: only for a host
    // known to take the first size it reads from the view as the smallest its
    // window may get for good. Every other host gets the editor at its size
    // at once.
    virtual bool opensEditorAtSmallestSize() const noexcept = 0;

    // The editor selected a program of a synthesizer bank: the host learns
    // the bank and the program (message thread).
    virtual void reportProgramSelection (int channel, int bank, int program) = 0;

    // The user moved a wheel to position 0..127: the host and the synthesizer
    // both get it, on the link's channel (message thread).
    virtual void reportWheel (bool pitch, int position) = 0;

    // A channel message from the synthesizer: what the host gets of it (MIDI
    // input thread). Bank selects go to receiveBankSelect instead.
    virtual void handleIncomingForHost (const juce::MidiMessage& message) = 0;

    // Controller 32 from the synthesizer (MIDI input thread).
    virtual void receiveBankSelect (int bank, const juce::MidiMessage& message) = 0;

    // Whether a controller, poly aftertouch or channel pressure message from
    // the synthesizer also goes to the SysEx step, which appends it to a
    // pending SysEx message.
    virtual bool feedsSysexStep (const juce::MidiMessage& message) const noexcept = 0;

    // The edit buffer was replaced (message thread): tells the host;
    // programChanged when the host's current program moved. Returns how many
    // values were sent to it.
    virtual int reportEditBuffer (RavlexAudioProcessor& processor, bool programChanged) = 0;

    // The host's own callback, when the wrapper offers one.
    using HostCallback = std::function<juce::VSTCallbackHandler::VstHostCallbackType>;
    virtual void setHostCallback (HostCallback&&) {}

    // The name the host gives itself, when the wrapper passes it on (VST3).
    virtual void setHostName (const juce::String&) {}
};
