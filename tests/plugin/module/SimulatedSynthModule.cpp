// A VST2 module built exactly as Vantorel's (the same library inside JUCE's
// VST2 wrapper), except that the plug-in's MIDI ports are virtual devices with
// the simulated synthesizer on them, in place of the system's MIDI service.
// A few exported functions let the test host act where a host cannot: the
// editor's program selection and wheels (on the module's message thread), the
// synthesizer's front panel, and reading what the synthesizer and the link
// state hold. One plug-in instance at a time.

#include "synth/RavlexAudioProcessor.h"
#include "pages/WheelCnt.h"
#include "support/SimulatedSynth.h"
#include <functional>
#include <memory>
#include <thread>

namespace
{
    using namespace juce;
    using testing_support::SimulatedSynth;
    using testing_support::VirtualMidiBackend;

    const String synthInId = "virtual:in:1", synthOutId = "virtual:out:1";

    // The devices, the synthesizer and the instance that uses them.
    struct Rig
    {
        Rig()
        {
            devices.setInputs ({ { "Other In", "virtual:in:0" }, { "Mopho Desktop In", synthInId } });
            devices.setOutputs ({ { "Other Out", "virtual:out:0" }, { "Mopho Desktop Out", synthOutId } });
        }

        ~Rig()
        {
            if (pass.joinable())
            {
                devices.holdSending (synthOutId, false);
                pass.join();
            }
        }

        VirtualMidiBackend devices;
        SimulatedSynth synth { devices, synthOutId, synthInId };
        RavlexAudioProcessor* processor = nullptr;   // owned by JUCE's wrapper
        std::thread pass;   // an automation pass held on the output
    };

    std::unique_ptr<Rig> rig;

    MidiCntrState& linkState()   { return rig->processor->getState(); }

    void onMessageThread (std::function<void()> work)
    {
        MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* w) -> void*
        {
            (*static_cast<std::function<void()>*> (w))();
            return nullptr;
        }, &work);
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    jassert (rig == nullptr);
    rig = std::make_unique<Rig>();
    rig->processor = new RavlexAudioProcessor (rig->devices.share());
    linkState().selectInputPort (2);
    linkState().selectOutputPort (2);
    return rig->processor;
}

#define SIMULATED_EXPORT extern "C" __attribute__ ((visibility ("default")))

// After effClose: the devices and the synthesizer go.
SIMULATED_EXPORT void simulatedRelease()
{
    rig.reset();
}

// The editor's program selection (bank page, program menu).
SIMULATED_EXPORT void simulatedSelectBankProgram (int bank, int program)
{
    onMessageThread ([=] { linkState().selectBankProgram (bank, program, true, true); });
}

// The user moves a wheel of the keyboard drawer to a position 0..127 (from
// the other end of its travel, so that the wheel sends once).
SIMULATED_EXPORT void simulatedMoveWheel (int pitch, int position)
{
    onMessageThread ([=]
    {
        WheelCnt wheel (linkState(), position < 64 ? 127 : 0, pitch != 0);
        wheel.setValue (position, true);
    });
}

// The synthesizer sends a message from its front panel (bytes as they stand)
// and everything it queued is on its way; returns once the plug-in has it.
SIMULATED_EXPORT void simulatedSynthSends (const juce::uint8* bytes, int size)
{
    rig->synth.sendRaw (juce::MidiMessage (bytes, size));
    rig->synth.waitUntilIdle();
}

// The synthesizer edits one program parameter on its front panel.
SIMULATED_EXPORT void simulatedSynthEdits (int parameter, int value)
{
    rig->synth.frontPanelEdit (parameter, value);
    rig->synth.waitUntilIdle();
}

// What the plug-in sent to the synthesizer since the last call, as one byte
// stream: copies up to capacity bytes and returns how many there were.
SIMULATED_EXPORT int simulatedSentToSynth (juce::uint8* out, int capacity)
{
    rig->synth.waitUntilIdle();
    const auto bytes = rig->devices.sentBytes (synthOutId);
    rig->devices.clearOutputLog (synthOutId);

    for (size_t i = 0; i < bytes.size() && (int) i < capacity; ++i)
        out[i] = bytes[i];

    return (int) bytes.size();
}

// The automation worker stops: what the host sets waits until a pass sends it.
SIMULATED_EXPORT void simulatedStopAutomation()
{
    rig->processor->getAutomationSender().stopSending();
}

// A pass sends what waits, and is held on the output in the middle of it:
// returns 1 once it waits there, 0 if it never came.
SIMULATED_EXPORT int simulatedHoldAPass()
{
    rig->devices.holdSending (synthOutId);
    rig->pass = std::thread ([] { rig->processor->getAutomationSender().flush(); });
    return rig->devices.waitForHeldSender() ? 1 : 0;
}

// The held pass goes on to its end, and the worker runs again.
SIMULATED_EXPORT void simulatedReleaseThePass()
{
    rig->devices.holdSending (synthOutId, false);
    rig->pass.join();
    rig->processor->getAutomationSender().startSending();
}

SIMULATED_EXPORT int simulatedSynthEditByte (int index) { rig->synth.waitUntilIdle(); return rig->synth.editByte (index); }
SIMULATED_EXPORT int simulatedSynthBank()            { rig->synth.waitUntilIdle(); return rig->synth.currentBank(); }
SIMULATED_EXPORT int simulatedSynthProgram()         { rig->synth.waitUntilIdle(); return rig->synth.currentProgram(); }
SIMULATED_EXPORT int simulatedSynthPitchBend()       { rig->synth.waitUntilIdle(); return rig->synth.pitchBend(); }
SIMULATED_EXPORT int simulatedSynthController (int n) { rig->synth.waitUntilIdle(); return rig->synth.controllerValue (n); }

// The plug-in's link state.
SIMULATED_EXPORT int simulatedEditBufferByte (int index) { return linkState().getEditBufferByte (index); }
SIMULATED_EXPORT int simulatedCurrentBank()              { return linkState().currentBank.load(); }
SIMULATED_EXPORT int simulatedCurrentProgram()           { return linkState().currentProgram.load(); }

// Whether the edit buffer holds that slot of the plug-in's copy of a synthesizer bank.
SIMULATED_EXPORT int simulatedEditBufferIsSlot (int bank, int program)
{
    const auto* source = linkState().getSynthBank (bank);

    if (source == nullptr || ! Bank_Program::isValidSlot (program))
        return 0;

    const auto record = source->copyProgram (program);

    for (int i = 0; i < ProgramLayout::recordSize; ++i)
        if (linkState().getEditBufferByte (i) != record[(size_t) i])
            return 0;

    return 1;
}
