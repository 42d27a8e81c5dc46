// The plug-in's own CPU time on the MIDI link, beside the time the same bytes
// take on a MIDI 1.0 wire (31,250 baud, 10 bits a byte: 3,125 bytes a second).
//
// - A received program dump during a bank receive: SysEx assembly, unpacking,
//   storing into the bank and sending the request for the next program
//   (300 bytes in, 7 out: 96 ms on the wire for the dump alone).
// - A sent NRPN edit: edit buffer, send cache, the controller sequence and the
//   message for the editor (12 bytes for a whole sequence: 3.84 ms; 3 bytes
//   when only the value's low part changes: 0.96 ms).
//
// The plug-in's share of the wire time must stay under 1 %.
#include "BenchSupport.h"
#include "CountingOutput.h"
#include "synth/DSI_Program.h"
#include "synth/MidiCntrState.h"
#include <cstdio>
#include <vector>

using namespace juce;

namespace
{
    constexpr double wireBytesPerSecond = 31250.0 / 10.0;

    double wireSeconds (int bytes) { return bytes / wireBytesPerSecond; }

    // One synthesizer port each way; the output only counts what it is given,
    // so the figures hold the plug-in's work and nothing of a device driver.
    struct BenchPorts : MidiBackend
    {
        struct In : MidiInputPort
        {
            void start() override {}
            void stop() override {}
        };


        Array<MidiDeviceInfo> getAvailableInputs() override  { return { MidiDeviceInfo ("Synth In", "in") }; }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return { MidiDeviceInfo ("Synth Out", "out") }; }

        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback* cb) override
        {
            callback = cb;
            return std::make_unique<In>();
        }

        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<bench::CountingOutput> (sentMessages); }

        MidiInputCallback* callback = nullptr;
        long long sentMessages = 0;
    };

    struct Editor : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    // A ProgramDump with a record that uses all eight bits.
    MidiMessage programDump (int bank, int program)
    {
        uint8 record[256];
        for (int i = 0; i < 256; ++i)
            record[i] = (uint8) (i * 31 + program * 7 + bank);

        std::vector<uint8> dump { 0xf0, 0x01, 0x25, 0x02, (uint8) bank, (uint8) program };
        dump.resize (6 + 293);
        DSI_Program::packRecord (record, dump.data() + 6);

        dump.push_back (0xf7);
        return MidiMessage (dump.data(), (int) dump.size());
    }

    void verdict (const char* what, double seconds, double wire)
    {
        std::printf ("  -> %s: plug-in share %.4f %% of the wire time (%s 1 %%)\n", what,
                     100.0 * seconds / wire, seconds / wire < 0.01 ? "under" : "NOT under");
    }
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI juce;

    auto backend = std::make_unique<BenchPorts>();
    auto* ports = backend.get();
    MidiCntrState state (std::move (backend));
    Bank_Program hostBank ("Program Bank");
    hostBank.initialise();
    state.setPluginBank (&hostBank);
    state.selectInputPort (1);
    state.selectOutputPort (1);
    Editor editor;
    state.addListener (&editor);

    std::printf ("MIDI link: the plug-in's CPU time beside the MIDI wire time of the same bytes\n");
    std::printf ("%-58s %15s   %s\n", "", "plug-in", "share of the wire time");

    // Received program dumps in the middle of a bank receive: each stores its
    // program and requests the next one (programs 0-126, so the receive never ends).
    std::vector<MidiMessage> dumps;
    for (int program = 0; program < 127; ++program)
        dumps.push_back (programDump (1, program));

    state.transferMode = TransferMode::receiveBank;
    state.receivingBanks = true;
    state.transferActive = true;
    int next = 0;
    const auto sentBefore = ports->sentMessages;
    long long received = 0;

    const double perDump = bench::secondsPerCall ([&]
    {
        ports->callback->handleIncomingMidiMessage (nullptr, dumps[(size_t) next]);
        next = (next + 1) % (int) dumps.size();
        ++received;

        if (next == 0)
            state.takeMessages();   // as the editor drains its queue
    }, 1.0, 1000);

    if (ports->sentMessages - sentBefore != received)
        std::printf ("  (!) %lld requests for %lld dumps\n", ports->sentMessages - sentBefore, received);

    bench::printRow ("received program dump (assemble, unpack, store, request)", perDump, wireSeconds (300));
    verdict ("program dump", perDump, wireSeconds (300));
    state.transferActive = false;
    state.receivingBanks = false;
    state.takeMessages();

    // Sent NRPN edits. Two parameters in turn: every edit names its number
    // again, the whole four-controller sequence.
    int value = 0;
    const double perFullEdit = bench::secondsPerCall ([&]
    {
        state.setParameterAndSend ((value & 1) != 0 ? 20 : 21, value & 0x7f);
        if ((++value & 1023) == 0)
            state.takeMessages();
    }, 1.0, 1000);

    bench::printRow ("sent NRPN edit, whole sequence (12 bytes)", perFullEdit, wireSeconds (12));
    verdict ("whole NRPN edit", perFullEdit, wireSeconds (12));

    // One parameter dragged: only controller 38 goes out.
    const double perValueEdit = bench::secondsPerCall ([&]
    {
        state.setParameterAndSend (20, (value++ & 0x3f) + 1);
        if ((value & 1023) == 0)
            state.takeMessages();
    }, 1.0, 1000);

    bench::printRow ("sent NRPN edit, value only (3 bytes)", perValueEdit, wireSeconds (3));
    verdict ("value-only NRPN edit", perValueEdit, wireSeconds (3));

    state.removeListener (&editor);
    state.setPluginBank (nullptr);
    return 0;
}
