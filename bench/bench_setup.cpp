// The connection check's search: 8 MIDI inputs by 8 outputs with the
// synthesizer on the last pair, so the check asks all 64 pairs and 63 of them
// use up their whole answer time. Printed beside its floor, 64 x the answer
// timeout: what lies above 63 timeouts is the answer itself (it comes back at
// the MIDI wire rate: a 5-byte request and a 69-byte global dump, 23.7 ms),
// opening and closing the ports, and the timer's ticks.
//
// The search runs on the message thread as in the editor (timer ticks, no
// waiting): the program dispatches messages until it ends. Run under a display
// (xvfb-run), as the check is a component.
#include "BenchSupport.h"
#include "editor/MIDI_scan.h"
#include "synth/MidiCntrState.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
    // JUCE's own dispatcher of one batch of pending messages (Linux event loop).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using namespace juce;

    constexpr int numPorts = 8;
    constexpr double wireSecondsPerByte = 10.0 / 31250.0;
    constexpr int globalDumpValues = 32;

    // The synthesizer on input and output numPorts: it hears the global dump
    // request on its output and answers on its input, from a thread of its own,
    // after the wire time of both messages.
    class Synth
    {
    public:
        Synth() : thread ([this] { run(); }) {}

        ~Synth()
        {
            {
                const std::lock_guard<std::mutex> sl (mutex);
                quitting = true;
            }

            changed.notify_all();
            thread.join();
        }

        void heard (const uint8* data, int size)
        {
            const uint8 request[] = { 0xf0, 0x01, 0x25, 0x0e, 0xf7 };

            if (size != (int) sizeof (request) || std::memcmp (data, request, sizeof (request)) != 0)
                return;

            const auto delay = std::chrono::duration<double> (wireSecondsPerByte * (5 + dump().size()));
            const std::lock_guard<std::mutex> sl (mutex);
            due.push_back (std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (delay));
            changed.notify_all();
        }

        // The input port of the synthesizer's side: answers reach the callback
        // only while it is open and started; stopping waits for a delivery.
        void setInput (MidiInputCallback* cb, bool isStarted)
        {
            const std::lock_guard<std::mutex> sl (deliverMutex);
            callback = cb;
            started = isStarted;
        }

    private:
        static std::vector<uint8> dump()
        {
            std::vector<uint8> bytes { 0xf0, 0x01, 0x25, 0x0f };

            for (int i = 0; i < globalDumpValues; ++i)
            {
                bytes.push_back ((uint8) (i & 0x0f));
                bytes.push_back (0);
            }

            bytes.push_back (0xf7);
            return bytes;
        }

        void run()
        {
            const auto answer = dump();
            const MidiMessage message (answer.data(), (int) answer.size());
            std::unique_lock<std::mutex> sl (mutex);

            for (;;)
            {
                if (quitting)
                    return;

                if (due.empty())
                {
                    changed.wait (sl);
                    continue;
                }

                const auto when = due.front();

                if (changed.wait_until (sl, when) != std::cv_status::timeout && std::chrono::steady_clock::now() < when)
                    continue;

                due.erase (due.begin());
                sl.unlock();

                {
                    const std::lock_guard<std::mutex> dl (deliverMutex);

                    if (callback != nullptr && started)
                        callback->handleIncomingMidiMessage (nullptr, message);
                }

                sl.lock();
            }
        }

        std::mutex mutex, deliverMutex;
        std::condition_variable changed;
        std::vector<std::chrono::steady_clock::time_point> due;
        MidiInputCallback* callback = nullptr;
        bool started = false, quitting = false;
        std::thread thread;
    };

    struct Devices : MidiBackend
    {
        explicit Devices (Synth& s) : synth (s) {}

        struct In : MidiInputPort
        {
            In (Synth* s, MidiInputCallback* cb) : synth (s), callback (cb) {}
            ~In() override { stop(); }
            void start() override { if (synth != nullptr) synth->setInput (callback, true); }
            void stop() override  { if (synth != nullptr) synth->setInput (nullptr, false); }
            Synth* synth;
            MidiInputCallback* callback;
        };

        struct Out : MidiOutputPort
        {
            explicit Out (Synth* s) : synth (s) {}
            void startBackgroundThread() override {}
            void stopBackgroundThread() override {}
            void clearAllPendingMessages() override {}

            void sendBlockOfMessages (const MidiBuffer& buffer, double, double) override
            {
                for (const auto meta : buffer)
                    if (synth != nullptr)
                        synth->heard (meta.data, meta.numBytes);
            }

            void sendMessageNow (const MidiMessage& m) override
            {
                if (synth != nullptr)
                    synth->heard (m.getRawData(), m.getRawDataSize());
            }

            Synth* synth;
        };

        static Array<MidiDeviceInfo> devices (const String& kind)
        {
            Array<MidiDeviceInfo> list;

            for (int i = 1; i <= numPorts; ++i)
                list.add (MidiDeviceInfo (kind + " " + String (i), kind.toLowerCase() + ":" + String (i)));

            return list;
        }

        static bool isSynths (const String& identifier) { return identifier.endsWith (":" + String (numPorts)); }

        Array<MidiDeviceInfo> getAvailableInputs() override  { return devices ("In"); }
        Array<MidiDeviceInfo> getAvailableOutputs() override { return devices ("Out"); }

        std::unique_ptr<MidiInputPort> openInput (const String& identifier, MidiInputCallback* cb) override
        {
            return std::make_unique<In> (isSynths (identifier) ? &synth : nullptr, cb);
        }

        std::unique_ptr<MidiOutputPort> openOutput (const String& identifier) override
        {
            return std::make_unique<Out> (isSynths (identifier) ? &synth : nullptr);
        }

        Synth& synth;
    };

    struct Editor : MidiCntrStateListener
    {
        void midiStateChanged (MidiCntrState*) override {}
    };
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI gui;

    Synth synth;
    MidiCntrState state (std::make_unique<Devices> (synth));
    Bank_Program hostBank ("Program Bank");
    hostBank.initialise();
    state.setPluginBank (&hostBank);
    Editor editor;
    state.addListener (&editor);
    state.scanning = true;

    std::printf ("Connection check: %d inputs x %d outputs, the synthesizer on the last pair\n\n", numPorts, numPorts);

    const double floorSeconds = numPorts * numPorts * MIDI_scan::answerTimeoutMs / 1000.0;
    const auto start = std::chrono::steady_clock::now();
    int pairs = 0;
    bool found = false;

    {
        MIDI_scan scan (&state);

        while (scan.isSearching())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);

            state.takeMessages();
        }

        pairs = scan.getNumPairsProbed();
        found = state.synthOnline.load() && ! scan.isNotConnected();
    }

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double sixtyThreeTimeouts = (numPorts * numPorts - 1) * MIDI_scan::answerTimeoutMs / 1000.0;

    std::printf ("%-52s %10.1f ms\n", "64 x the answer timeout (300 ms)", floorSeconds * 1e3);
    std::printf ("%-52s %10.1f ms   %6.2f %% of 64 x the timeout\n", "search until the synthesizer answered", seconds * 1e3,
                 100.0 * seconds / floorSeconds);
    std::printf ("%-52s %10.1f ms\n", "  beyond 63 timeouts (answer, ports, ticks)", (seconds - sixtyThreeTimeouts) * 1e3);
    // The request (5 bytes) and the global dump (4 + 2 x 32 + 1 bytes) on the wire.
    const double answerSeconds = wireSecondsPerByte * (5 + 5 + 2 * globalDumpValues);
    std::printf ("%-52s %10.1f ms\n", "  of which the answer on the wire", answerSeconds * 1e3);
    std::printf ("%-52s %10.2f ms\n", "  the rest, per pair asked", (seconds - sixtyThreeTimeouts - answerSeconds) * 1e3 / (numPorts * numPorts));
    std::printf ("\npairs asked: %d, synthesizer %s, pair kept: input %d, output %d\n", pairs, found ? "found" : "NOT found",
                 state.getPortControl()->inputIndex.load() + 1, state.getPortControl()->outputIndex.load() + 1);

    state.removeListener (&editor);
    return found ? 0 : 1;
}
