// Fuzz target over the incoming MIDI path: arbitrary bytes, cut into MIDI
// messages in several ways, reach the link state through its open input, with
// a host preset bank handed over (as the processor does) and the transfer and
// scan flags set from the input. The open output takes the requests a bank
// receive sends back. Nothing may crash, read out of bounds or leak, and the
// state's queues are drained after each input as the editor and the processor
// would. Every input goes to two link states: one with the VST3 module's host
// routing, one with the VST2 module's.
//
// Input: byte 0 holds the flags (bits 0-3) and the way the rest is cut (bits 4-7).
#include "synth/MidiCntrState.h"
#include "vst2/Vst2HostRouting.h"
#include <cstdlib>
#include <string>

namespace
{
    using namespace juce;

    // One synthesizer port each way: the input hands the callback over, the
    // output swallows what is sent.
    struct FuzzPorts : MidiBackend
    {
        struct In : MidiInputPort
        {
            void start() override {}
            void stop() override {}
        };

        struct Out : MidiOutputPort
        {
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}
            void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override { sent += buffer.getNumEvents(); }
            void sendMessageNow (const MidiMessage&) override { ++sent; }
            int sent = 0;
        };

        Array<MidiDeviceInfo> getAvailableInputs() override  { return { MidiDeviceInfo ("Synth In", "in") }; }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return { MidiDeviceInfo ("Synth Out", "out") }; }

        std::unique_ptr<MidiInputPort> openInput (const String&, MidiInputCallback* cb) override
        {
            callback = cb;
            return std::make_unique<In>();
        }

        std::unique_ptr<MidiOutputPort> openOutput (const String&) override { return std::make_unique<Out>(); }

        MidiInputCallback* callback = nullptr;
    };

    struct Listener : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };

    File home;
    Listener listener;

    // A link state on its ports, with its host preset bank; lives for the whole run.
    struct Linked
    {
        FuzzPorts* ports = nullptr;        // owned by the state
        MidiCntrState* state = nullptr;
        Bank_Program* hostBank = nullptr;
    };

    Linked linked[2];
    FuzzPorts* ports = nullptr;            // those of the state being fed

    void deliver (const uint8* bytes, int size)
    {
        if (size > 0 && ports->callback != nullptr)
            ports->callback->handleIncomingMidiMessage (nullptr, MidiMessage (bytes, size));
    }

    // Runs: each message starts at a status byte and takes the data bytes after
    // it (a run of data bytes at the front is a message of its own).
    void cutAtStatusBytes (const uint8* data, int size)
    {
        int start = 0;

        for (int i = 1; i <= size; ++i)
        {
            if (i == size || data[i] >= 0x80)
            {
                deliver (data + start, i - start);
                start = i;
            }
        }
    }

    // SysEx fragments: the bytes wrapped in the synthesizer's header and an F7,
    // handed over in pieces whose lengths the bytes themselves choose.
    void cutIntoSysexFragments (const uint8* data, int size)
    {
        MemoryBlock whole;
        const uint8 header[] = { 0xf0, 0x01, 0x25 };
        whole.append (header, sizeof (header));
        whole.append (data, (size_t) size);
        const uint8 end = 0xf7;
        whole.append (&end, 1);

        const auto* bytes = static_cast<const uint8*> (whole.getData());
        const int total = (int) whole.getSize();

        for (int start = 0, i = 0; start < total; ++i)
        {
            const int piece = jmin (total - start, 1 + (size > 0 ? data[i % size] : 0) % 97);
            deliver (bytes + start, piece);
            start += piece;
        }
    }

    // Whole messages as a MIDI input would deliver them: the length follows
    // from the status byte, SysEx runs to its F7 (or the end).
    void cutIntoWholeMessages (const uint8* data, int size)
    {
        int i = 0;

        while (i < size)
        {
            if (data[i] == 0xf0)
            {
                int end = i + 1;
                while (end < size && data[end] != 0xf7)
                    ++end;

                end = jmin (size, end + 1);
                deliver (data + i, end - i);
                i = end;
            }
            else
            {
                const int length = jmin (size - i, MidiMessage::getMessageLengthFromFirstByte (data[i]));
                deliver (data + i, length);
                i += length;
            }
        }
    }

    // Length-prefixed messages: any bytes at all, any length.
    void cutByLengthPrefix (const uint8* data, int size)
    {
        for (int i = 0; i < size;)
        {
            const int length = jmin (size - i - 1, 1 + data[i] % 64);

            if (length <= 0)
                break;

            deliver (data + i + 1, length);
            i += 1 + length;
        }
    }

    // A dump of exactly the right size, its body from the bytes.
    void deliverDumpOfSize (const uint8* data, int size, uint8 command, int dumpSize)
    {
        HeapBlock<uint8> dump ((size_t) dumpSize, true);
        dump[0] = 0xf0;
        dump[1] = 0x01;
        dump[2] = 0x25;
        dump[3] = command;

        for (int i = 4; i < dumpSize - 1; ++i)
            dump[i] = size > 0 ? data[(i - 4) % size] : 0;

        dump[dumpSize - 1] = 0xf7;
        deliver (dump, dumpSize);
    }

    // One input, as the flags in its first byte say, into one link state.
    void feed (MidiCntrState& state, const uint8* data, int size)
    {
        const int flags = data[0];
        const auto* rest = data + 1;
        const int restSize = size - 1;

        state.transferActive = (flags & 1) != 0;
        state.receivingBanks = (flags & 2) != 0;
        state.transferMode = (flags & 4) != 0 ? TransferMode::receiveAllBanks : TransferMode::receiveBank;
        state.scanning = (flags & 8) != 0;

        switch (flags >> 4)
        {
            case 0: case 1: case 2: cutAtStatusBytes (rest, restSize); break;
            case 3: case 4:         cutIntoSysexFragments (rest, restSize); break;
            case 5: case 6: case 7: cutIntoWholeMessages (rest, restSize); break;
            case 8: case 9:         cutByLengthPrefix (rest, restSize); break;
            case 10: case 11:       deliverDumpOfSize (rest, restSize, 0x02, ProgramLayout::programDumpSize); break;
            case 12:                deliverDumpOfSize (rest, restSize, 0x03, ProgramLayout::editBufferDumpSize); break;
            case 13:                deliverDumpOfSize (rest, restSize, 0x0f, 4 + 2 * (restSize % 128) + 1); break;
            default:                cutIntoWholeMessages (rest, restSize / 2);
                                    cutAtStatusBytes (rest + restSize / 2, restSize - restSize / 2); break;
        }

        // What the editor and the processor would take; the host's block too.
        state.takeMessages();
        state.takeChanges();
        MidiBuffer hostMidi;
        state.processNextMidiBuffer (hostMidi, 0, 512);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Before anything asks for a path: HOME is a fresh temporary folder (the
    // link state reads and writes its settings there).
    std::string pattern = "/tmp/vantorel-fuzz-home-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();

    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CACHE_HOME");
    home = File (String (pattern));
    std::atexit ([] { home.deleteRecursively(); });

    initialiseJuce_GUI();

    for (int n = 0; n < 2; ++n)
    {
        auto& l = linked[n];
        auto backend = std::make_unique<FuzzPorts>();
        l.ports = backend.get();
        l.state = new MidiCntrState (std::move (backend));
        l.state->selectInputPort (1);
        l.state->selectOutputPort (1);

        // As the processor does: the routing of its module, then a filled host
        // preset bank, handed over.
        if (n == 1)
            l.state->setHostRouting (std::make_unique<Vst2HostRouting> (*l.state));

        l.hostBank = new Bank_Program ("Program Bank");
        l.hostBank->initialise();
        l.state->setPluginBank (l.hostBank);
        l.state->addListener (&listener);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;

    for (auto& l : linked)
    {
        ports = l.ports;
        feed (*l.state, data, (int) size);
    }

    return 0;
} 