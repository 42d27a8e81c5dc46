#include "synth/Vst3HostRouting.h"
#include "synth/MidiCntrState.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

Vst3HostRouting::Vst3HostRouting (MidiCntrState& s, bool vst3Wrapper)
    : state (s), vst3 (vst3Wrapper)
{
}

bool Vst3HostRouting::keepsFirstViewSizeAsSmallest (const String& hostName)
{
    // Ardour gives its program name, "Ardour" (Ardour 7.3); Mixbus is Ardour
    // built under a program name of its own ("Mixbus", "Mixbus32C").
    const auto name = hostName.trim();
    return name.startsWithIgnoreCase ("Ardour") || name.startsWithIgnoreCase ("Mixbus");
}

void Vst3HostRouting::setHostName (const String& name)
{
    firstSizeIsSmallest = keepsFirstViewSizeAsSmallest (name);
}

int Vst3HostRouting::numHostParameters() const noexcept
{
    return HostParam::count;
}

void Vst3HostRouting::reportProgramSelection (int, int bank, int program)
{
    // The host sees its bank and program parameters move.
    state.addChange (HostParam::bank, bank);
    state.addChange (HostParam::program, program);
}

void Vst3HostRouting::reportWheel (bool pitch, int position)
{
    const int channel = state.midiChannel.load();

    if (pitch)
        state.sendPitchBendController (channel, position * 128);
    else
        state.sendModWheelController (channel, position);
}

void Vst3HostRouting::handleIncomingForHost (const MidiMessage& message)
{
    state.recordIncoming (message);
}

void Vst3HostRouting::receiveBankSelect (int bank, const MidiMessage& message)
{
    // The bank of the next program change; the host sees its bank parameter move.
    state.currentBank = bank;
    state.recordIncoming (message);
}

bool Vst3HostRouting::feedsSysexStep (const MidiMessage& message) const noexcept
{
    return message.isController();
}

int Vst3HostRouting::reportEditBuffer (RavlexAudioProcessor& processor, bool programChanged)
{
    return processor.sendChangedValuesToHost (programChanged);
}
