#pragma once

// Shared by the MIDI link tests: the virtual devices, a link state on them with
// a host preset bank handed over, and small readers of what was sent and posted.

#include <gtest/gtest.h>
#include "synth/MidiCntrState.h"
#include "synth/FileMan.h"
#include "support/VirtualMidiBackend.h"
#include "support/SimulatedSynth.h"
#include "support/MessagePump.h"
#include <memory>
#include <vector>

namespace midi_test
{
    using testing_support::VirtualMidiBackend;
    using testing_support::SimulatedSynth;
    using Bytes = std::vector<juce::uint8>;
    using Messages = std::vector<Bytes>;

    // Copies out of a bank, for comparisons.
    inline Bytes recordBytes (const Bank_Program::Record& record)  { return Bytes (record.begin(), record.end()); }
    inline Bytes programBytes (const Bank_Program& bank, int slot)  { return recordBytes (bank.copyProgram (slot)); }

    inline Bytes bankBytes (const Bank_Program& bank)
    {
        const auto block = bank.getBankBlock();
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return Bytes (data, data + block.getSize());
    }

    // Device names and identifiers of the synthesizer's two ports.
    inline const juce::String synthInName = "Mopho Desktop In", synthInId = "virtual:in:1";
    inline const juce::String synthOutName = "Mopho Desktop Out", synthOutId = "virtual:out:1";

    // Every test starts and ends without settings files (the link state reads
    // and writes them in the temporary HOME).
    inline void clearSettingsFolder()
    {
        FileMan::settingsFolder().deleteRecursively();
    }

    inline void plugInSynth (VirtualMidiBackend& backend)
    {
        backend.setInputs ({ { "Other In", "virtual:in:0" }, { synthInName, synthInId } });
        backend.setOutputs ({ { "Other Out", "virtual:out:0" }, { synthOutName, synthOutId } });
    }

    // The virtual devices with the synthesizer's ports already plugged in.
    struct SynthDevices : public VirtualMidiBackend
    {
        SynthDevices()  { plugInSynth (*this); }
    };

    // A message as the link state posts it, fields kept apart.
    struct Posted
    {
        int code = 0, a = 0, b = 0, c = 0;

        bool operator== (const Posted& o) const { return code == o.code && a == o.a && b == o.b && c == o.c; }
    };

    inline std::ostream& operator<< (std::ostream& os, const Posted& p)
    {
        return os << "{" << p.code << ", " << p.a << ", " << p.b << ", " << p.c << "}";
    }

    struct Change
    {
        int index = 0, value = 0;

        bool operator== (const Change& o) const { return index == o.index && value == o.value; }
    };

    inline std::ostream& operator<< (std::ostream& os, const Change& c)
    {
        return os << "{" << c.index << " = " << c.value << "}";
    }

    // Stands in for the editor: being registered makes the state queue its messages.
    struct QuietListener : public MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    // A link state on the virtual devices with its host preset bank handed
    // over, listened to, and (unless told otherwise) both synthesizer ports open.
    struct LinkState
    {
        explicit LinkState (VirtualMidiBackend& backend, bool openPorts = true)
        {
            clearSettingsFolder();
            hostBank.initialise();
            state = std::make_unique<MidiCntrState> (backend.share());
            state->setPluginBank (&hostBank);
            state->addListener (&listener);

            if (openPorts)
            {
                state->selectInputPort (2);
                state->selectOutputPort (2);
            }
        }

        ~LinkState()
        {
            state->removeListener (&listener);
            state.reset();
            clearSettingsFolder();
        }

        MidiCntrState& operator*()  { return *state; }
        MidiCntrState* operator->() { return state.get(); }

        std::vector<Posted> takePosted()
        {
            std::vector<Posted> posted;

            for (auto word : state->takeMessages())
                posted.push_back ({ MidiStateMessage::code (word), MidiStateMessage::a (word),
                                    MidiStateMessage::b (word), MidiStateMessage::c (word) });

            return posted;
        }

        std::vector<Change> takeChanges()
        {
            std::vector<Change> changes;

            for (auto word : state->takeChanges())
                changes.push_back ({ ParameterChange::index (word), ParameterChange::value (word) });

            return changes;
        }

        Bytes editBuffer() const       { return recordBytes (hostBank.copyCurrent()); }
        Bytes synthBank (int bank) const { return bankBytes (*state->getSynthBank (bank)); }

        Bank_Program hostBank { "Program Bank" };
        QuietListener listener;
        std::unique_ptr<MidiCntrState> state;
    };

    inline Bytes bytes (std::initializer_list<int> values)
    {
        Bytes b;

        for (auto v : values)
            b.push_back ((juce::uint8) v);

        return b;
    }

    inline juce::MidiMessage message (const Bytes& b)
    {
        return juce::MidiMessage (b.data(), (int) b.size());
    }

    inline juce::MidiMessage message (std::initializer_list<int> values)
    {
        return message (bytes (values));
    }

    // A program record whose every byte differs from the factory programs' and
    // uses bit 7, built from a seed.
    inline Bytes testRecord (int seed)
    {
        Bytes record (256);

        for (int i = 0; i < 256; ++i)
            record[(size_t) i] = (juce::uint8) ((i * 53 + seed * 17 + 0x81) & 0xff);

        return record;
    }

    // The synthesizer's devices and a link state on them, and what was sent.
    struct LinkOnDevices
    {
        Messages takeSent()
        {
            auto sent = backend.sentMessages (synthOutId);
            backend.clearOutputLog (synthOutId);
            return sent;
        }

        SynthDevices backend;
        LinkState link { backend };
    };

    // The four controllers of one NRPN sequence.
    inline Messages nrpn (int channel, int number, int value)
    {
        const int status = 0xb0 + channel - 1;
        return { bytes ({ status, 99, number >> 7 }), bytes ({ status, 98, number & 0x7f }),
                 bytes ({ status, 6, value >> 7 }), bytes ({ status, 38, value & 0x7f }) };
    }
}
