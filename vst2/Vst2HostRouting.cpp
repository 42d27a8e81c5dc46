#include "vst2/Vst2HostRouting.h"
#include "synth/MidiCntrState.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

Vst2HostRouting::Vst2HostRouting (MidiCntrState& s)
    : state (s)
{
}

void Vst2HostRouting::reportProgramSelection (int channel, int bank, int program)
{
    state.queueHostController (channel, 32, bank);
    state.queueHostProgramChange (channel, program);
}

void Vst2HostRouting::reportWheel (bool pitch, int position)
{
    const int channel = state.midiChannel.load();

    if (pitch)
    {
        state.sendPitchWheel (channel, position * 128);
    }
    else
    {
        state.queueHostController (channel, 1, position);
        state.sendChannelController (channel, 1, position);
    }
}

void Vst2HostRouting::handleIncomingForHost (const MidiMessage&)
{
    // What the synthesizer plays or moves stays between it and the editor.
}

void Vst2HostRouting::receiveBankSelect (int bank, const MidiMessage&)
{
    // Only banks A, B and C exist: another value selects nothing and leaves
    // the current bank as it is.
    if (bank >= ProgramLayout::numSynthBanks || bank == state.currentBank.load())
        return;

    state.currentBank = bank;
    state.selectBankProgram (bank, state.currentProgram.load(), false, false);
}

bool Vst2HostRouting::feedsSysexStep (const MidiMessage& message) const noexcept
{
    return message.isAftertouch() || message.isChannelPressure();
}

int Vst2HostRouting::reportEditBuffer (RavlexAudioProcessor& processor, bool)
{
    // The host re-reads the values, and the current program, when it refreshes.
    processor.markHostInSync();

    HostCallback callback;

    {
        const ScopedLock sl (callbackLock);
        callback = hostCallback;
    }

    if (callback)
        callback (updateDisplayOpcode, 0, 0, nullptr, 0.0f);

    return 0;
}

void Vst2HostRouting::setHostCallback (HostCallback&& callback)
{
    const ScopedLock sl (callbackLock);
    hostCallback = std::move (callback);
}
