// The plug-in's threads at work together, as a host and the synthesizer drive
// them: the MIDI input thread (the simulated synthesizer's own thread), the
// host's audio thread (processBlock and automation), the automation worker and
// the message thread (editor, timers, change messages). Each test asserts what
// must come out; in the ThreadSanitizer build they also prove the threads free
// of data races.

#include "synth/MidiTestSupport.h"
#include "support/GuiHost.h"
#include "editor/MainComp.h"
#include "editor/ProgBar.h"
#include "pages/EditorControlTable.h"
#include "pages/EditorPanel.h"
#include "pages/QelCont.h"
#include "pages/SeqClass.h"
#include "pages/SeqPanel.h"
#include "synth/RavlexAudioProcessor.h"
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include "support/TestSeed.h"

using namespace juce;
using namespace midi_test;
using testing_support::EditorWindow;

namespace
{
    constexpr int longWait = 120000;   // a loaded two-core machine, sanitizer included

    // What the host hears from the processor.
    struct HostListener : public AudioProcessorListener
    {
        void audioProcessorParameterChanged (AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            last[index] = value;
        }

        void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}

        float lastValue (int index)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            const auto found = last.find (index);
            return found != last.end() ? found->second : -1.0f;
        }

        std::mutex mutex;
        std::map<int, float> last;
    };

    // The plug-in as a host holds it, on the synthesizer's ports.
    struct Plugin
    {
        Plugin()
        {
            clearSettingsFolder();
            plugInSynth (backend);
            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            processor->addListener (&host);
            state().selectInputPort (2);
            state().selectOutputPort (2);
            processor->prepareToPlay (48000.0, blockSize);
        }

        ~Plugin()
        {
            processor->releaseResources();
            processor->removeListener (&host);
            processor.reset();
            clearSettingsFolder();
        }

        MidiCntrState& state()              { return processor->getState(); }
        int editByte (int index)            { return processor->getHostPresetBank().getCurrentByte (index); }
        int maxValue (int index)            { return state().maxValues[(size_t) index]; }
        int hostRange (int index)           { return RavlexAudioProcessor::hostRange (index, state()); }
        float normalised (int index, int v) { return (float) v / (float) hostRange (index); }

        // A program of bank A whose byte index differs from the edit buffer's; -1 if none does.
        int slotWhoseByteDiffers (int index)
        {
            for (int s = 1; s < 128; ++s)
                if (bankAByte (s, index) != editByte (index))
                    return s;

            return -1;
        }

        int bankAByte (int slot, int index) { return state().getSynthBank (0)->copyProgram (slot)[(size_t) index]; }

        // The current byte moved up by step, wrapped within the host's range.
        int byteMovedBy (int index, int step) { return (editByte (index) + step) % (hostRange (index) + 1); }

        // A host's call of setParameter on a host thread of its own.
        void setOnHostThread (int index, int v)
        {
            const float value = normalised (index, v);
            std::thread ([&] { processor->setParameter (index, value); }).join();
        }

        static bool until (const std::function<bool()>& condition, int timeout = longWait)
        {
            return testing_support::pumpUntil (condition, timeout);
        }

        static constexpr int blockSize = 256;

        VirtualMidiBackend backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        HostListener host;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };

    // The host's audio thread: blocks of 256 samples one after the other, each
    // followed by what the automation script sets. It keeps the notes the
    // processor hands to the host and counts blocks whose audio did not pass
    // through unchanged.
    class AudioThread
    {
    public:
        using Script = std::function<void (RavlexAudioProcessor&, int block)>;

        AudioThread (RavlexAudioProcessor& p, Script s)
            : processor (p), script (std::move (s)), thread ([this] { run(); })
        {
        }

        ~AudioThread()  { stop(); }

        void stop()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

        // Waits (pumping the message loop) until at least n more blocks have run.
        bool runBlocks (int n)
        {
            const int target = blocks.load() + n;
            return testing_support::pumpUntil ([&] { return blocks.load() >= target; }, longWait);
        }

        std::vector<Bytes> notes;           // read after stop()
        std::atomic<int> blocks { 0 }, blocksAltered { 0 };

    private:
        void run()
        {
            AudioBuffer<float> buffer (2, Plugin::blockSize);
            MidiBuffer midi;

            while (running.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < Plugin::blockSize; ++i)
                        buffer.setSample (ch, i, (float) (i + ch) / 1000.0f);

                midi.clear();
                midi.addEvent (MidiMessage::noteOn (1, 1, (uint8) 1), 0);   // the host's own MIDI is replaced
                processor.processBlock (buffer, midi);

                for (const auto meta : midi)
                    notes.emplace_back (meta.data, meta.data + meta.numBytes);

                bool altered = false;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < Plugin::blockSize; ++i)
                        altered = altered || buffer.getSample (ch, i) != (float) (i + ch) / 1000.0f;

                if (altered)
                    ++blocksAltered;

                script (processor, blocks.load());
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }

        RavlexAudioProcessor& processor;
        Script script;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // Whether the editor shows byteOf (index) on every control of the editor
    // page (within the control's own range) and on every step.
    bool editorShows (MainComp& main, const std::function<int (int)>& byteOf)
    {
        for (const auto& row : EditorControlTable::rows)
            if (main.getEditorPage()->controls[row.param]->displayedValue != jlimit (row.min, row.max, byteOf (row.param)))
                return false;

        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 16; ++s)
                if (main.getSequencerPage()->getTrack (t)->getStep (s) != byteOf (120 + 16 * t + s))
                    return false;

        return true;
    }

    // True when every block sent to the output is one whole NRPN sequence
    // (controllers 99, 98, 6, 38) or one of its tails (6, 38 or 38).
    bool onlyWholeNrpnBlocks (const VirtualMidiBackend& backend, const String& output)
    {
        for (const auto& event : backend.outputEvents (output))
        {
            if (event.kind != VirtualMidiBackend::OutputEvent::block)
                continue;

            std::vector<int> controllers;

            for (const auto& m : event.messages)
            {
                if (m.size() != 3 || (m[0] & 0xf0) != 0xb0)
                    return false;

                controllers.push_back (m[1]);
            }

            if (controllers != std::vector<int> { 99, 98, 6, 38 } && controllers != std::vector<int> { 6, 38 }
                 && controllers != std::vector<int> { 38 })
                return false;
        }

        return true;
    }

}

//==============================================================================
// The synthesizer streams NRPN edits, notes, wheel moves, program dumps and
// edit-buffer dumps from its own thread while the host automates from its
// audio thread and the editor is opened, used and closed on the message
// thread. Everything the synthesizer sent lands, every value the host set
// reaches the synthesizer, and the audio passes through untouched throughout.
// The edit buffer and bank bytes were once read and written by these threads
// without any synchronisation.
TEST (Threads, EditBufferBytesSharedByTheSynthHostAndEditorThreadsRaceFree)
{
    Plugin p;
    const int synthParams[] = { 20, 21, 22, 23 };   // edited on the synthesizer
    const int hostParams[] = { 30, 31, 32, 33 };    // automated by the host
    const int pageParam = 40;                       // edited on the editor page
    constexpr int rounds = 240, dumpEvery = 12;

    AudioThread audio (*p.processor, [&] (RavlexAudioProcessor& processor, int block)
    {
        const int index = hostParams[block % 4];
        processor.setParameter (index, p.normalised (index, (block * 7) % (p.maxValue (index) + 1)));
        processor.setParameter (HostParam::volume, (float) (block % 128) / 127.0f);
    });

    std::atomic<bool> synthDone { false };
    std::thread panel ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            const int index = synthParams[r % 4];
            p.synth.frontPanelEdit (index, (r * 5) % (p.maxValue (index) + 1));

            if (r % dumpEvery == 0)
                p.synth.sendRaw (message (SimulatedSynth::programDump (1, r / dumpEvery, testRecord (r / dumpEvery).data())));

            if (r % 40 == 20)
                p.synth.sendRaw (message (SimulatedSynth::editBufferDump (testRecord (100 + r).data())));

            if (r % 6 == 0)
            {
                p.synth.playNote (60 + r % 12, 100);
                p.synth.releaseNote (60 + r % 12);
                p.synth.moveModWheel (r % 128);
            }

            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }

        synthDone = true;
    });

    int editorsOpened = 0;

    for (int i = 0; ! synthDone.load() || i < 6; ++i)
    {
        EditorWindow window (*p.processor);
        ++editorsOpened;
        p.processor->setProgramParameter (pageParam, i % 100, i % 2 == 0, true);
        testing_support::pumpMessages (5 + i % 4);
    }

    panel.join();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    ASSERT_TRUE (audio.runBlocks (4));

    // Every program dump landed whole in its slot of bank B.
    for (int slot = 0; slot < rounds / dumpEvery; ++slot)
        EXPECT_EQ (programBytes (*p.state().getSynthBank (1), slot), testRecord (slot)) << slot;

    // Last values from every side, with the other sides still running.
    const int synthFinal[] = { 11, 12, 13, 14 };
    const int hostFinal[] = { 21, 22, 23, 24 };

    for (int i = 0; i < 4; ++i)
        p.synth.frontPanelEdit (synthParams[i], synthFinal[i]);

    audio.stop();

    AudioThread finalAutomation (*p.processor, [&] (RavlexAudioProcessor& processor, int block)
    {
        if (block < 4)
            processor.setParameter (hostParams[block], p.normalised (hostParams[block], hostFinal[block]));
    });

    p.processor->setProgramParameter (pageParam, 77, true, true);

    {
        EditorWindow window (*p.processor);
        ++editorsOpened;

        EXPECT_TRUE (p.until ([&]
        {
            for (int i = 0; i < 4; ++i)
                if (p.editByte (synthParams[i]) != synthFinal[i] || p.editByte (hostParams[i]) != hostFinal[i]
                     || p.synth.editByte (hostParams[i]) != hostFinal[i])
                    return false;

            return p.synth.editByte (pageParam) == 77;
        }));

        // The synthesizer's edits reached the host as parameter changes; the
        // gestures they opened end on the message thread's timer.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (p.host.lastValue (synthParams[i]), p.normalised (synthParams[i], synthFinal[i])) << i;

        EXPECT_TRUE (p.until ([&]
        {
            for (auto index : synthParams)
                if (p.processor->isGestureOpen (index))
                    return false;

            return true;
        }));

        // The open editor drains what the threads posted.
        EXPECT_TRUE (p.until ([&] { return p.state().takeMessages().isEmpty(); }));
    }

    finalAutomation.stop();

    EXPECT_GE (editorsOpened, 7);
    EXPECT_EQ (audio.blocksAltered.load() + finalAutomation.blocksAltered.load(), 0);

    // The host's MIDI carried only notes the synthesizer played, never the host's own.
    int notes = 0;

    for (const auto& n : audio.notes)
    {
        ASSERT_EQ (n.size(), 3u);
        EXPECT_TRUE ((n[0] == 0x90 && n[2] == 100) || n[0] == 0x80) << (int) n[0];
        EXPECT_TRUE (n[1] >= 60 && n[1] < 72) << (int) n[1];
        ++notes;
    }

    EXPECT_GT (notes, 0);
}

//==============================================================================
// A receive of all banks cancelled while the synthesizer's answers are still
// on the wire and further dumps follow unasked: the receive stops (at most the
// request already on its way is answered), every program taken before the
// cancel is whole, nothing after it is taken for part of a bank, and the
// fields of the transfer stay reset. Cancelled by the overlay's CANCEL and by
// closing the editor.
TEST (Threads, BankReceiveCancelledWhileDumpsArrive)
{
    enum class Cancel { overlayButton, closingTheEditor };

    for (const auto how : { Cancel::overlayButton, Cancel::closingTheEditor })
    {
        SCOPED_TRACE (how == Cancel::overlayButton ? "CANCEL" : "editor closed");
        Plugin p;
        const auto bankBefore = p.state().getSynthBank (0)->getProgram (0);
        const Bytes unasked = testRecord (50);

        AudioThread audio (*p.processor, [&] (RavlexAudioProcessor& processor, int block)
        {
            processor.setParameter (30, p.normalised (30, block % 20));
        });

        // Each dump takes its 96 ms on the wire, so the cancel meets one in flight.
        p.synth.setPaced (true);

        auto window = std::make_unique<EditorWindow> (*p.processor);
        auto& main = window->mainComp();
        main.showAboutPanel (false, 0);
        main.startTransfer (TransferMode::receiveAllBanks, 0);

        ASSERT_TRUE (p.until ([&] { return p.synth.requests().size() >= 4; }));

        for (int i = 0; i < 3; ++i)
            p.synth.sendRaw (message (SimulatedSynth::programDump (2, 50 + i, unasked.data())));

        if (how == Cancel::overlayButton)
        {
            auto* overlay = main.getProgressOverlay();
            ASSERT_NE (overlay, nullptr);
            auto& cancel = overlay->getCancelButton();
            testing_support::mouse::click (cancel, cancel.getLocalBounds().getCentre());
            EXPECT_EQ (main.getProgressOverlay(), nullptr);
        }
        else
        {
            window.reset();
        }

        const auto requestsAtCancel = p.synth.requests().size();
        EXPECT_FALSE (p.state().transferActive.load());
        EXPECT_FALSE (p.state().receivingBanks.load());

        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        p.until ([] { return false; }, 50);
        const auto requests = p.synth.requests();

        EXPECT_LE (requests.size(), requestsAtCancel + 1);
        EXPECT_FALSE (p.state().transferActive.load());
        EXPECT_FALSE (p.state().receivingBanks.load());
        EXPECT_EQ (p.state().transferMode.load(), TransferMode::none);

        // The programs asked for arrived whole; the slots beyond them are untouched.
        for (size_t i = 0; i + 1 < requests.size(); ++i)
            EXPECT_EQ (programBytes (*p.state().getSynthBank (0), requests[i].program),
                       p.synth.program (0, requests[i].program)) << i;

        for (int slot = (int) requests.size(); slot < 128; ++slot)
            EXPECT_NE (programBytes (*p.state().getSynthBank (0), slot), p.synth.program (0, slot)) << slot;

        EXPECT_NE (bankBefore, p.state().getSynthBank (0)->getProgram (0));

        // The unasked dumps were single programs: each in its slot of bank C.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (programBytes (*p.state().getSynthBank (2), 50 + i), unasked) << i;

        audio.stop();
        EXPECT_EQ (audio.blocksAltered.load(), 0);

        // A dump after the end is a single program: it becomes the edit buffer and asks for nothing.
        p.synth.sendRaw (message (SimulatedSynth::programDump (1, 9, testRecord (9).data())));
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        EXPECT_EQ (recordBytes (p.processor->getHostPresetBank().copyCurrent()), testRecord (9));
        EXPECT_EQ (p.state().currentBank.load(), 1);
        EXPECT_EQ (p.state().currentProgram.load(), 9);
        EXPECT_EQ (p.synth.requests().size(), requests.size());
        EXPECT_EQ (Component::getCurrentlyModalComponent(), nullptr);

        window.reset();
    }
}

//==============================================================================
// The MIDI ports swapped again and again on the message thread (input and
// output chosen anew, the port control rebuilt) while the plug-in sends from
// the page, the host's audio thread and the automation worker, and the
// synthesizer sends from its own thread. Every block that reaches either
// output is one whole NRPN sequence, one input at most is open, and once the
// synthesizer's ports are chosen again both directions work.
TEST (Threads, PortsSwappedWhileBothSidesSend)
{
    Plugin p;
    const String otherInId = "virtual:in:0", otherOutId = "virtual:out:0";

    AudioThread audio (*p.processor, [&] (RavlexAudioProcessor& processor, int block)
    {
        processor.setParameter (30 + block % 3, p.normalised (30 + block % 3, block % 50));
    });

    std::atomic<bool> running { true };
    std::atomic<int> panelEdits { 0 };

    std::thread panel ([&]
    {
        for (int r = 0; running.load(); ++r)
        {
            p.synth.frontPanelEdit (20, r % 100);
            p.synth.moveModWheel (r % 128);
            ++panelEdits;

            if (r % 16 == 15)
                p.synth.waitUntilIdle (longWait);
        }
    });

    constexpr int swaps = 24;

    for (int i = 0; i < swaps; ++i)
    {
        p.state().selectOutputPort (1);
        p.processor->setProgramParameter (40, i, true, true);
        p.state().selectInputPort (1);
        testing_support::pumpMessages (2);

        if (i % 6 == 5)
            p.state().recreatePortControl();   // reopens what the settings file holds

        p.state().selectOutputPort (2);
        p.processor->setProgramParameter (41, i, true, true);
        p.state().selectInputPort (2);
        testing_support::pumpMessages (2);
    }

    running = false;
    panel.join();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    audio.stop();
    p.processor->getAutomationSender().flush();

    EXPECT_GT (panelEdits.load(), 0);
    EXPECT_TRUE (onlyWholeNrpnBlocks (p.backend, otherOutId));
    EXPECT_TRUE (onlyWholeNrpnBlocks (p.backend, synthOutId));
    EXPECT_FALSE (p.backend.sentMessages (otherOutId).empty());
    EXPECT_EQ (p.backend.inputCounts (otherInId).live() + p.backend.inputCounts (synthInId).live(), 1);
    EXPECT_TRUE (p.backend.isInputStarted (synthInId));
    EXPECT_FALSE (p.backend.isInputStarted (otherInId));
    EXPECT_EQ (audio.blocksAltered.load(), 0);

    // Both directions work on the synthesizer's ports again.
    p.processor->setProgramParameter (40, 99, true, true);
    p.synth.frontPanelEdit (20, 55);
    EXPECT_TRUE (p.until ([&] { return p.synth.editByte (40) == 99 && p.editByte (20) == 55; }));
}

//==============================================================================
// Hosts may call setParameter from more than one thread of their own at the
// same time (the audio thread and another automation or UI thread), beside the
// message thread. Every value reaches the synthesizer as a whole NRPN
// sequence, and each parameter ends on the last value its thread set. The
// automation queue once had a single writer slot that two such threads wrote
// at the same time.
TEST (Threads, TwoHostThreadsNeverWriteOneAutomationSlotAtOnce)
{
    Plugin p;
    constexpr int blocks = 400;
    const int firstThread[] = { 30, 31 }, secondThread[] = { 32, 33 };
    const auto valueAt = [&] (int index, int block) { return (block * 3 + index) % (p.maxValue (index) + 1); };

    const auto script = [&] (const int* params)
    {
        return [&, params] (RavlexAudioProcessor& processor, int block)
        {
            if (block < blocks)
                for (int i = 0; i < 2; ++i)
                    processor.setParameter (params[i], p.normalised (params[i], valueAt (params[i], block)));
        };
    };

    AudioThread audio (*p.processor, script (firstThread));
    AudioThread otherHostThread (*p.processor, script (secondThread));

    for (int i = 0; i < 100; ++i)
    {
        p.processor->setParameter (34, p.normalised (34, i % (p.maxValue (34) + 1)));
        testing_support::pumpMessages (1);
    }

    ASSERT_TRUE (p.until ([&] { return audio.blocks.load() > blocks && otherHostThread.blocks.load() > blocks; }));
    audio.stop();
    otherHostThread.stop();
    p.processor->getAutomationSender().flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));

    for (auto index : { 30, 31, 32, 33 })
    {
        EXPECT_EQ (p.editByte (index), valueAt (index, blocks - 1)) << index;
        EXPECT_EQ (p.synth.editByte (index), valueAt (index, blocks - 1)) << index;
    }

    EXPECT_EQ (p.synth.editByte (34), 99 % (p.maxValue (34) + 1));
    EXPECT_TRUE (onlyWholeNrpnBlocks (p.backend, synthOutId));
}

//==============================================================================
// The automation worker held up (here waiting for the port lock while the
// synthesizer's output is being opened on the message thread) while a host
// thread sends far more changes than the worker's queue once held (8,191).
// That queue refused what did not fit, and the processor, which had stored the
// byte, never sent it again: the synthesizer and the editor kept old values
// while the host showed new ones. Once the opening ends, every program
// parameter has the host's last value on the synthesizer and in the editor,
// and so have the controller, pressures and pitch bend the host moved too.
TEST (Threads, AutomationBeyondAFullQueueIsNeverDropped)
{
    Plugin p;
    auto window = std::make_unique<EditorWindow> (*p.processor);
    testing_support::pumpMessages (20);

    constexpr int changes = 20000;
    const int others[] = { HostParam::pitchBend, HostParam::channelPressure, HostParam::firstController + 74,
                           HostParam::firstAftertouch + 60 };

    // Program parameters whose NRPN number an earlier one also uses: on the
    // synthesizer both land on the earlier one, so the host gives them one value.
    std::array<int, HostParam::numProgramParams> sharesNumberWith {};
    sharesNumberWith.fill (-1);

    for (int index = 0; index < HostParam::numProgramParams; ++index)
        for (int earlier = 0; earlier < index && sharesNumberWith[(size_t) index] < 0; ++earlier)
            if (p.state().nrpnNumbers[(size_t) earlier] == p.state().nrpnNumbers[(size_t) index])
                sharesNumberWith[(size_t) index] = earlier;

    std::array<int, HostParam::count> last {};
    last.fill (-1);

    p.backend.holdOpening (synthOutId);

    std::thread host ([&]
    {
        // Nothing is pushed until the opening holds the port lock.
        if (p.backend.waitForHeldOpener (longWait))
        {
            const auto set = [&] (int index, int value)
            {
                p.processor->setParameter (index, p.normalised (index, value));
                last[(size_t) index] = value;
            };

            for (int k = 0; k < changes; ++k)
            {
                const int index = k % HostParam::numProgramParams;
                const int shared = sharesNumberWith[(size_t) index];
                const int round = k / HostParam::numProgramParams;
                set (index, shared >= 0 ? last[(size_t) shared] : (round * 37 + index * 11) % (p.hostRange (index) + 1));

                if (k % 46 == 45)
                {
                    const int other = others[(k / 46) % 4];
                    set (other, (k * 13) % (p.hostRange (other) + 1));
                }
            }
        }

        p.backend.holdOpening (synthOutId, false);
    });

    // The page's choice of the output, on the message thread: it holds the
    // port lock until the host thread is done.
    p.state().selectOutputPort (2);
    host.join();

    ASSERT_TRUE (p.state().getPortControl()->isOutputOpen());
    p.processor->getAutomationSender().flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));

    for (int index = 0; index < HostParam::numProgramParams; ++index)
    {
        const int shared = sharesNumberWith[(size_t) index];
        ASSERT_GE (last[(size_t) index], 0) << index;
        EXPECT_EQ (p.editByte (index), last[(size_t) index]) << index;
        EXPECT_EQ (p.synth.editByte (shared >= 0 ? shared : index), last[(size_t) index]) << index;
    }

    EXPECT_EQ (p.synth.pitchBend(), last[HostParam::pitchBend]);
    EXPECT_EQ (p.synth.channelPressure(), last[HostParam::channelPressure]);
    EXPECT_EQ (p.synth.controllerValue (74), last[HostParam::firstController + 74]);
    EXPECT_EQ (p.synth.polyPressure (60), last[HostParam::firstAftertouch + 60]);

    // The editor shows them: every control of the editor page (within the
    // control's own range) and every step.
    auto& main = window->mainComp();
    EXPECT_TRUE (p.until ([&] { return editorShows (main, [&] (int i) { return last[(size_t) i]; }); }));

    for (const auto& row : EditorControlTable::rows)
        EXPECT_EQ (main.getEditorPage()->controls[row.param]->displayedValue,
                   jlimit (row.min, row.max, last[(size_t) row.param])) << row.param;

    window.reset();
}

//==============================================================================
// The automation worker held in the middle of a pass (the first NRPN it sends
// waits on the output, the port lock held) while a host thread automates every
// kind of host parameter, far more changes than the worker ever queued: every
// call returns while the worker is still held, and once it goes on the
// synthesizer ends on the host's last values. The host's threads and the
// worker once shared a lock that the worker held while it looked through every
// host parameter: a worker held or pre-empted there held up the audio thread.
TEST (Threads, HostAutomationNoLongerWaitsForAHeldWorker)
{
    Plugin p;
    constexpr int changes = 20000;
    const int others[] = { HostParam::pitchBend, HostParam::channelPressure, HostParam::firstController + 74,
                           HostParam::firstAftertouch + 60, HostParam::firstController + 99,
                           HostParam::firstController + 98, HostParam::firstController + 6,
                           HostParam::firstController + 38, HostParam::bank, HostParam::program };

    std::array<int, HostParam::count> last {};
    std::atomic<bool> held { false }, hostDone { false };
    p.backend.holdSending (synthOutId);

    std::thread host ([&]
    {
        const auto set = [&] (int index, int value)
        {
            p.processor->setParameter (index, p.normalised (index, value));
            last[(size_t) index] = value;
        };

        set (30, 1);   // the worker's next pass takes it and waits on the output

        if (p.backend.waitForHeldSender (longWait))
        {
            held = true;

            for (int k = 0; k < changes; ++k)
            {
                const int index = k % HostParam::numProgramParams;
                set (index, (k / HostParam::numProgramParams * 37 + index * 11) % (p.hostRange (index) + 1));

                if (k % 46 == 45)
                {
                    const int other = others[(k / 46) % (int) std::size (others)];
                    set (other, (k * 13) % (p.hostRange (other) + 1));
                }
            }
        }

        hostDone = true;
    });

    const bool returnedWhileHeld = p.until ([&] { return hostDone.load(); }, 60000);
    p.backend.holdSending (synthOutId, false);
    host.join();

    ASSERT_TRUE (held.load());
    EXPECT_TRUE (returnedWhileHeld);

    p.processor->getAutomationSender().flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    EXPECT_EQ (p.synth.pitchBend(), last[HostParam::pitchBend]);
    EXPECT_EQ (p.synth.channelPressure(), last[HostParam::channelPressure]);
    EXPECT_EQ (p.synth.controllerValue (74), last[HostParam::firstController + 74]);
    EXPECT_EQ (p.synth.polyPressure (60), last[HostParam::firstAftertouch + 60]);
}

//==============================================================================
// Host automation after a quiet time: the automation worker sleeps with a
// timer far longer than the test waits, so only a push can wake it. Once it
// has sent everything and gone to sleep, each kind of change a host thread
// makes (one that goes out as an NRPN of its own, a plain controller, a data
// entry on the NRPN the host selected, a program change) still reaches the
// synthesizer. The worker once only looked for changes every few
// milliseconds: an idle plug-in kept waking to find nothing, and the first
// change after a quiet second waited for the next look.
TEST (Threads, HostAutomationAfterAQuietTimeNoLongerWaitsForATimer)
{
    using namespace HostParam;
    Plugin p;
    auto& sender = p.processor->getAutomationSender();
    sender.stopSending();
    sender.setWaitTimeoutForTests (60 * 60 * 1000);
    sender.startSending();

    const int oldByte = p.editByte (20), nrpn = SimulatedSynth::nrpnNumberOf (20);
    const int firstByte = (oldByte + 1) % (p.maxValue (20) + 1), secondByte = (oldByte + 2) % (p.maxValue (20) + 1);
    ASSERT_NE (firstByte, secondByte);

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> before;   // sent and done with before the quiet time
        std::pair<int, int> after;
        std::function<bool()> arrived;
    };

    const Case cases[] =
    {
        { "a program parameter", { { 20, firstByte } }, { 20, secondByte },
          [&] { return p.synth.editByte (20) == secondByte; } },
        { "a controller", { { firstController + 74, 10 } }, { firstController + 74, 99 },
          [&] { return p.synth.controllerValue (74) == 99; } },
        { "a data entry", { { firstController + 99, nrpn >> 7 }, { firstController + 98, nrpn & 0x7f }, { firstController + 6, firstByte >> 7 } },
          { firstController + 38, firstByte & 0x7f }, [&] { return p.synth.editByte (20) == firstByte; } },
        { "a program change", { { program, 3 } }, { program, 5 },
          [&] { return p.synth.currentProgram() == 5; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const auto& call : c.before)
            p.setOnHostThread (call.first, call.second);

        // Everything sent, and the worker asleep since its last look.
        ASSERT_TRUE (p.until ([&] { return sender.isIdle() && sender.sleepingForTests(); }))
            << "what came before (also pushed while the worker slept) was never sent";

        p.setOnHostThread (c.after.first, c.after.second);
        EXPECT_TRUE (p.until (c.arrived, 60000));
    }
}

//==============================================================================
// Host automation past a full queue: the automation worker is held while a
// host thread sends more changes than its queue once held (8,191), then one
// of the sequences below, where the order of the host's calls matters. The
// synthesizer, the edit buffer and the editor must end where the same calls
// leave them when each change is sent before the next one comes. After an
// overflow a program once went out with the bank from before the one the host
// set ahead of it, a data entry landed on an NRPN the host selected after it,
// two data entries kept only the last, a parameter set after a program change
// (at any value) was lost under that program, and the message thread's change
// went out before an older one from a host thread.
namespace
{
    // A host's call of setParameter, with the value in the parameter's own units.
    struct HostCall
    {
        int index = 0, value = 0;
        bool onMessageThread = false;   // else on a host thread of its own
    };

    // What a run of host calls leaves on the synthesizer and in the plug-in.
    struct Outcome
    {
        std::vector<uint8> synthEditBuffer;
        std::vector<int> synthControllers, synthGlobals;
        int synthBank = 0, synthProgram = 0;
        Bytes editBuffer;
        int currentBank = 0, currentProgram = 0;
        bool editorShowsEditBuffer = false;
    };

    constexpr int fillerParameter = 10, fillerChanges = 10000;

    Outcome runHostCalls (const std::vector<HostCall>& calls, bool holdWorker)
    {
        Plugin p;
        EditorWindow window (*p.processor);
        testing_support::pumpMessages (20);

        auto& sender = p.processor->getAutomationSender();
        const auto set = [&] (const HostCall& call)
        {
            if (call.onMessageThread)
                p.processor->setParameter (call.index, p.normalised (call.index, call.value));
            else
                p.setOnHostThread (call.index, call.value);
        };

        if (holdWorker)
            sender.stopSending();

        std::thread ([&]
        {
            for (int i = 0; i < fillerChanges; ++i)
                p.processor->setParameter (fillerParameter, (float) (i % 2));
        }).join();

        for (const auto& call : calls)
        {
            if (! holdWorker)
                sender.flush();

            set (call);
        }

        sender.flush();
        sender.startSending();
        EXPECT_TRUE (p.synth.waitUntilIdle (longWait));

        Outcome outcome;
        outcome.synthEditBuffer = p.synth.editBuffer();

        for (int c = 0; c < 128; ++c)
            outcome.synthControllers.push_back (p.synth.controllerValue (c));

        for (int g = 0; g < SimulatedSynth::numGlobals; ++g)
            outcome.synthGlobals.push_back (p.synth.globalValue (g));

        outcome.synthBank = p.synth.currentBank();
        outcome.synthProgram = p.synth.currentProgram();
        outcome.editBuffer = recordBytes (p.processor->getHostPresetBank().copyCurrent());
        outcome.currentBank = p.state().currentBank.load();
        outcome.currentProgram = p.state().currentProgram.load();
        outcome.editorShowsEditBuffer = p.until ([&] { return editorShows (window.mainComp(), [&] (int i) { return p.editByte (i); }); });
        return outcome;
    }
}

TEST (Threads, AutomationPastAFullQueueNoLongerLandsElsewhere)
{
    using namespace HostParam;
    const int cc6 = firstController + 6, cc38 = firstController + 38, cc98 = firstController + 98,
              cc99 = firstController + 99;

    // A program of bank A (not the first, which the host's program parameter
    // already holds) whose parameter 20 differs from the default program's.
    int slot = -1, oldByte = -1, otherByte = -1, thirdByte = -1;

    {
        Plugin p;
        oldByte = p.editByte (20);

        slot = p.slotWhoseByteDiffers (20);

        ASSERT_GE (slot, 0);
        const int newByte = p.bankAByte (slot, 20);
        otherByte = (std::max (oldByte, newByte) + 1) % (p.maxValue (20) + 1);
        thirdByte = (otherByte + 1) % (p.maxValue (20) + 1);
        ASSERT_NE (otherByte, oldByte);
        ASSERT_NE (otherByte, newByte);
        ASSERT_NE (thirdByte, oldByte);
    }

    struct Case
    {
        const char* name;
        std::vector<HostCall> calls;
    };

    const Case cases[] =
    {
        { "bank then program",                  { { bank, 1 }, { program, 5 } } },
        { "program then bank",                  { { program, 5 }, { bank, 2 } } },
        { "bank, program, bank",                { { bank, 1 }, { program, 7 }, { bank, 2 } } },
        { "bank, program, bank, program",       { { bank, 1 }, { program, 7 }, { bank, 2 }, { program, 9 } } },
        { "program then a parameter",           { { program, slot }, { 20, otherByte } } },
        { "program then a parameter at its old value", { { program, slot }, { 20, oldByte } } },
        { "99/98 then 6/38",                    { { cc99, 0 }, { cc98, 20 }, { cc6, 0 }, { cc38, 77 } } },
        { "two data entries on two NRPNs",      { { cc99, 0 }, { cc98, 20 }, { cc6, 1 }, { cc38, 11 }, { cc6, 0 }, { cc98, 21 }, { cc38, 12 } } },
        { "a data entry, then another NRPN selected", { { cc99, 0 }, { cc98, 20 }, { cc6, 0 }, { cc38, 33 }, { cc98, 22 } } },
        { "data entries of a global and a parameter", { { cc99, 3 }, { cc98, 0 }, { cc6, 0 }, { cc38, 12 }, { cc99, 0 }, { cc98, 30 }, { cc38, 40 } } },
        { "a parameter, then a data entry on its NRPN", { { 20, otherByte }, { cc38, 9 }, { 21, 1 } } },
        { "a host thread, then the message thread", { { 20, otherByte }, { 20, thirdByte, true } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = runHostCalls (c.calls, false);
        const auto held = runHostCalls (c.calls, true);

        EXPECT_EQ (held.synthEditBuffer, expected.synthEditBuffer);
        EXPECT_EQ (held.synthControllers, expected.synthControllers);
        EXPECT_EQ (held.synthGlobals, expected.synthGlobals);
        EXPECT_EQ (held.synthBank, expected.synthBank);
        EXPECT_EQ (held.synthProgram, expected.synthProgram);
        EXPECT_EQ (held.editBuffer, expected.editBuffer);
        EXPECT_EQ (held.currentBank, expected.currentBank);
        EXPECT_EQ (held.currentProgram, expected.currentProgram);
        EXPECT_TRUE (expected.editorShowsEditBuffer);
        EXPECT_TRUE (held.editorShowsEditBuffer);
    }
}

//==============================================================================
// The two faults behind a change lost in a back and forth (below), each met
// on purpose. The worker is stopped: its passes run here, one at a time.

// A pass takes parameter 20 at a, and is held on the output by an older
// change while the host sets 20 to b and then, once the pass has sent its a,
// back to a. The pass stored its a over the host's b: that last change
// equalled the byte and was dropped as no change, and b, still waiting, went
// out last. (The pass leaves the host's b in the edit buffer now.)
TEST (Threads, AChangeBackWhileTheWorkerSendsAnOlderValueIsNoLongerDropped)
{
    Plugin p;
    auto& sender = p.processor->getAutomationSender();
    sender.stopSending();

    const int a = p.byteMovedBy (20, 1), b = p.byteMovedBy (20, 2);
    ASSERT_NE (a, b);

    p.setOnHostThread (30, p.byteMovedBy (30, 1));
    p.setOnHostThread (20, a);

    p.backend.holdSending (synthOutId);
    std::thread pass ([&] { sender.flush(); });   // sends 30 first, and waits on the output
    const bool held = p.backend.waitForHeldSender (longWait);

    if (held)
        p.setOnHostThread (20, b);

    p.backend.holdSending (synthOutId, false);
    pass.join();
    ASSERT_TRUE (held);
    EXPECT_EQ (p.editByte (20), b) << "the pass leaves the host's newer byte";

    p.setOnHostThread (20, a);
    sender.flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    EXPECT_EQ (p.editByte (20), a);
    EXPECT_EQ (p.synth.editByte (20), a);
}

// A pass runs while a host thread's push has its number but has not stored
// its change. The pass counted the change as sent: the worker said it was
// idle while the change waited, and a change the message thread made next
// went out at once, ahead of it.
TEST (Threads, AChangeNotYetStoredNoLongerCountsAsSent)
{
    Plugin p;
    auto& sender = p.processor->getAutomationSender();
    sender.stopSending();

    const int hostValue = p.byteMovedBy (20, 1), messageValue = p.byteMovedBy (20, 2);
    ASSERT_NE (hostValue, messageValue);

    std::promise<void> numbered, release;
    auto released = release.get_future().share();
    sender.setAfterNumberForTests ([&] { numbered.set_value(); released.wait(); });

    std::thread host ([&] { p.processor->setParameter (20, p.normalised (20, hostValue)); });
    const bool inside = numbered.get_future().wait_for (std::chrono::milliseconds (longWait)) == std::future_status::ready;

    if (inside)
        sender.flush();

    release.set_value();
    host.join();
    sender.setAfterNumberForTests ({});
    ASSERT_TRUE (inside);

    EXPECT_FALSE (sender.isIdle()) << "the host thread's change still waits";

    ASSERT_TRUE (MessageManager::existsAndIsCurrentThread());
    p.processor->setParameter (20, p.normalised (20, messageValue));
    sender.flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    EXPECT_EQ (p.synth.editByte (20), messageValue);
    EXPECT_EQ (p.editByte (20), messageValue);
}

//==============================================================================
// A host thread moves a parameter back and forth while the automation worker
// sends: each burst ends on a value the edit buffer held a moment before. The
// worker stored each byte again as it sent it (a program change sent before
// it may have replaced the edit buffer), so an older value it was sending could
// land over the host's newer byte; the host's next change back to that older
// value then looked like no change and was dropped, and the newer one, still
// waiting, went out last. And a pass that began while a push had its number
// but had not stored its change yet counted that change as sent: the worker
// said it was idle while the change still waited. Once the worker is idle
// after a burst, the edit buffer holds the burst's last value, and so does
// the synthesizer at the end.
TEST (Threads, AChangeBackToAValueTheWorkerWasStillSendingIsNoLongerDropped)
{
    Plugin p;
    auto& sender = p.processor->getAutomationSender();
    constexpr int parameter = 10, rounds = 20000;
    const auto seed = testing_support::testSeed (20261215);
    Random random (seed);
    std::vector<int> bursts;

    for (int r = 0; r < rounds; ++r)
        bursts.push_back (2 + random.nextInt (7));

    const float hostValues[] = { p.normalised (parameter, 0), p.normalised (parameter, 1) };
    int failedRound = -1, expectedByte = -1, foundByte = -1;

    std::thread ([&]
    {
        for (int r = 0; r < rounds && failedRound < 0; ++r)
        {
            int value = 0;

            for (int k = 0; k < bursts[(size_t) r]; ++k)
            {
                value = (r + k) % 2;
                p.processor->setParameter (parameter, hostValues[value]);
            }

            const auto start = Time::getMillisecondCounter();

            while (! sender.isIdle() && Time::getMillisecondCounter() - start < (uint32) longWait)
                std::this_thread::yield();

            if (p.editByte (parameter) != value)
            {
                failedRound = r;
                expectedByte = value;
                foundByte = p.editByte (parameter);
            }
        }
    }).join();

    EXPECT_LT (failedRound, 0) << "seed " << seed << ", round " << failedRound << ": the burst ended on "
                               << expectedByte << ", the edit buffer holds " << foundByte;

    sender.flush();
    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    EXPECT_EQ (p.synth.editByte (parameter), p.editByte (parameter));
}

//==============================================================================
// A host thread sets program parameters of each kind to several values in a
// row and reads each back, value and text, at once: with the automation
// worker keeping up, and with the worker held in the middle of a pass that
// took the first of those values. The worker stored the byte of each value as
// it sent it, and posted it for the editor, also when a host thread had
// stored a newer one meanwhile: the host read back the value before the one it
// had just set (parameter 57 set to 0.5 read 0.25, "Reverse Sawtooth"), and
// the editor showed it, until the newer value went out too.
namespace
{
    // One parameter of each kind, and the values a host sets it to in a row,
    // starting from the byte it holds: each differs from the one before.
    struct ParameterKind
    {
        const char* name;
        int index;
    };

    const ParameterKind parameterKinds[] =
    {
        { "a list of waves", 57 },
        { "a list of destinations", 49 },
        { "a list of clock divisions", 96 },
        { "a signed value", 25 },
        { "0 to 127", 21 },
        { "0 to 250", 95 },
        { "a switch", 4 },
    };

    constexpr int valuesInARow = 5;

    int valueInARow (Plugin& p, int index, int start, int k)
    {
        const int range = p.hostRange (index);
        return (start + (k + 1) * (range / 2 + 1)) % (range + 1);
    }

    // What the host reads of a parameter, against the value it set: empty when
    // it reads that value, else what it read.
    String misread (Plugin& p, int index, int value)
    {
        const float read = p.processor->getParameter (index);
        const auto text = p.processor->getParameterText (index);
        const auto expectedText = ParDes::valueText (p.state().displayTypes[(size_t) index], value);

        if (read == p.normalised (index, value) && text == expectedText)
            return {};

        return "parameter " + String (index) + " set to " + String (value) + " (" + expectedText + ") reads "
             + String (read * (float) p.hostRange (index)) + " (" + text + ")";
    }

    bool editorShowsValue (MainComp& main, int index, int value)
    {
        for (const auto& row : EditorControlTable::rows)
            if (row.param == index)
                return main.getEditorPage()->controls[index]->displayedValue == jlimit (row.min, row.max, value);

        return false;
    }
}

TEST (Threads, AHostThreadNoLongerReadsAnOlderValueThanTheOneItSet)
{
    // The worker keeping up: 10,500 values set in a row, each read back at once.
    {
        Plugin p;
        constexpr int rounds = 300;
        int reads = 0;
        StringArray wrong;
        std::map<int, int> start;

        for (const auto& kind : parameterKinds)
            start[kind.index] = p.editByte (kind.index);

        std::thread ([&]
        {
            for (int r = 0; r < rounds; ++r)
                for (const auto& kind : parameterKinds)
                    for (int k = 0; k < valuesInARow; ++k)
                    {
                        const int value = valueInARow (p, kind.index, start[kind.index], r * valuesInARow + k);
                        p.processor->setParameter (kind.index, p.normalised (kind.index, value));
                        ++reads;

                        if (const auto found = misread (p, kind.index, value); found.isNotEmpty())
                            wrong.add (found);
                    }
        }).join();

        EXPECT_EQ (wrong.size(), 0) << "of " << reads << " reads, e.g. " << wrong.joinIntoString ("; ").substring (0, 600);

        p.processor->getAutomationSender().flush();
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));

        for (const auto& kind : parameterKinds)
            EXPECT_EQ (p.synth.editByte (kind.index), valueInARow (p, kind.index, start[kind.index], rounds * valuesInARow - 1))
                << kind.name;
    }

    // The worker held in the middle of a pass: it took the first value (and an
    // older change of another parameter, which it waits on the output to send)
    // when the host sets the others.
    Plugin p;
    EditorWindow window (*p.processor);
    auto& sender = p.processor->getAutomationSender();

    for (const auto& kind : parameterKinds)
    {
        SCOPED_TRACE (kind.name);
        const int index = kind.index, start = p.editByte (index);
        const int last = valueInARow (p, index, start, valuesInARow - 1);
        sender.stopSending();

        p.setOnHostThread (30, p.byteMovedBy (30, 1));
        p.setOnHostThread (index, valueInARow (p, index, start, 0));

        p.backend.holdSending (synthOutId);
        std::thread pass ([&] { sender.flush(); });
        const bool held = p.backend.waitForHeldSender (longWait);

        for (int k = 1; k < valuesInARow && held; ++k)
        {
            const int value = valueInARow (p, index, start, k);
            p.setOnHostThread (index, value);
            EXPECT_EQ (misread (p, index, value), String()) << "while the pass is held";
        }

        p.backend.holdSending (synthOutId, false);
        pass.join();
        ASSERT_TRUE (held);

        EXPECT_EQ (misread (p, index, last), String()) << "once the held pass has sent the first value";
        EXPECT_TRUE (p.until ([&] { return editorShowsValue (window.mainComp(), index, last); }, 2000))
            << "the editor shows " << window.mainComp().getEditorPage()->controls[index]->displayedValue;

        sender.flush();
        sender.startSending();
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        EXPECT_EQ (p.synth.editByte (index), last);
        EXPECT_EQ (misread (p, index, last), String());
    }

    // The worker held while it sends a program change the host set before a
    // value of parameter 20: the program replaces the edit buffer, but the
    // value set after it stays, for the host, the editor and what the host is
    // told of the new program.
    {
        SCOPED_TRACE ("a program change, then a value");
        const int slot = p.slotWhoseByteDiffers (20);

        ASSERT_GE (slot, 0);
        const int programByte = p.bankAByte (slot, 20);
        const int value = (std::max (programByte, p.editByte (20)) + 1) % (p.hostRange (20) + 1);
        ASSERT_NE (value, programByte);
        sender.stopSending();

        p.setOnHostThread (HostParam::program, slot);
        p.setOnHostThread (20, value);

        p.backend.holdSending (synthOutId);
        std::thread pass ([&] { sender.flush(); });   // the program change first, held on the output
        const bool held = p.backend.waitForHeldSender (longWait);

        if (held)
        {
            EXPECT_EQ (misread (p, 20, value), String()) << "while the pass is held";
            EXPECT_TRUE (p.until ([&] { return editorShowsValue (window.mainComp(), 20, value); }, 2000))
                << "the editor shows " << window.mainComp().getEditorPage()->controls[20]->displayedValue;
            p.until ([] { return false; }, 200);   // the processor tells the host of the new program
        }

        p.backend.holdSending (synthOutId, false);
        pass.join();
        ASSERT_TRUE (held);

        sender.flush();
        sender.startSending();
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        p.until ([] { return false; }, 200);
        EXPECT_EQ (p.synth.currentProgram(), slot);
        EXPECT_EQ (p.synth.editByte (20), value);
        EXPECT_EQ (misread (p, 20, value), String());
        EXPECT_NE (p.host.lastValue (20), p.normalised (20, programByte)) << "the host was told the program's byte";
    }
}

//==============================================================================
// A host thread selects a program, then at once sets parameter 20 to a value
// neither program holds, and reads it back: the worker applies the program
// change while the host sets the value, at a moment that moves from round to
// round. The value set after the program change stays, whenever the worker
// replaces the edit buffer with the program: it took the host's values newer
// than the program change into the program, then stored the whole program, so
// a value stored in between was covered by the program's byte until the
// worker sent it.
TEST (Threads, AValueSetJustAfterAProgramChangeNoLongerReadsBackTheProgramsByte)
{
    Plugin p;
    auto& sender = p.processor->getAutomationSender();
    const int index = 20;
    const int first = p.slotWhoseByteDiffers (index);
    ASSERT_GE (first, 0);

    int second = -1;

    for (int s = first + 1; s < 128 && second < 0; ++s)
        if (p.bankAByte (s, index) != p.bankAByte (first, index))
            second = s;

    ASSERT_GE (second, 0);

    int value = 0;

    while (value == p.bankAByte (first, index) || value == p.bankAByte (second, index))
        ++value;

    const auto seed = testing_support::testSeed (20261216);
    Random random (seed);
    constexpr int rounds = 6000;
    StringArray wrong;

    std::thread ([&]
    {
        for (int r = 0; r < rounds; ++r)
        {
            const int slot = (r % 2) == 0 ? first : second;
            p.processor->setParameter (HostParam::program, p.normalised (HostParam::program, slot));

            const auto wait = std::chrono::nanoseconds (random.nextInt (20000));
            const auto start = std::chrono::steady_clock::now();

            while (std::chrono::steady_clock::now() - start < wait) {}

            p.processor->setParameter (index, p.normalised (index, value));

            if (const auto found = misread (p, index, value); found.isNotEmpty())
                wrong.add ("round " + String (r) + ": " + found);

            const auto end = Time::getMillisecondCounter() + (uint32) longWait;

            while (! sender.isIdle() && Time::getMillisecondCounter() < end)
                std::this_thread::yield();
        }
    }).join();

    EXPECT_EQ (wrong.size(), 0) << "seed " << seed << ", of " << rounds << " rounds, e.g. "
                                << wrong.joinIntoString ("; ").substring (0, 600);

    ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
    EXPECT_EQ (p.synth.editByte (index), value);
    EXPECT_EQ (p.editByte (index), value);
}

//==============================================================================
// A host thread sets parameter 20 to the byte it holds while a pass sends,
// between another change and an older value of 20 that the pass took: after
// a program change (20 then holds the program's byte) or after an edit on the
// editor page (20 then holds the page's byte; the older value reaches the
// synthesizer after it). Once the pass has sent the older value, the host's
// change must still go out, and the edit buffer must end on it, not on the
// older value. The worker is stopped: the test runs the pass, and acts
// between its sends through a test hook.
TEST (Threads, AHostChangeToTheBytesValueWhileAPassSendsEndsOnTheSynthesizerAndInTheEditBuffer)
{
    enum class Between { programChange, pageEdit };

    for (const auto between : { Between::programChange, Between::pageEdit })
    {
        SCOPED_TRACE (between == Between::programChange ? "a program change" : "an edit on the editor page");
        Plugin p;
        auto& sender = p.processor->getAutomationSender();
        sender.stopSending();

        // A program of bank A whose parameter 20 differs from the edit buffer's.
        const int slot = p.slotWhoseByteDiffers (20);

        ASSERT_GE (slot, 0);
        const int programByte = p.bankAByte (slot, 20);
        const int pageByte = p.byteMovedBy (20, 2);
        const int inBetween = between == Between::programChange ? programByte : pageByte;
        const int older = (std::max (p.editByte (20), inBetween) + 1) % (p.hostRange (20) + 1);
        ASSERT_NE (older, inBetween);
        ASSERT_NE (older, p.editByte (20));

        const int first = between == Between::programChange ? (int) HostParam::program : 30;
        p.setOnHostThread (first, between == Between::programChange ? slot : p.byteMovedBy (30, 1));
        p.setOnHostThread (20, older);

        bool acted = false;
        sender.setAfterSendForTests ([&] (int target)
        {
            if (target != first || acted)
                return;

            acted = true;

            if (between == Between::pageEdit)
                p.processor->setProgramParameter (20, pageByte, true, true);

            p.setOnHostThread (20, inBetween);
        });

        ASSERT_TRUE (MessageManager::existsAndIsCurrentThread());
        sender.flush();
        sender.setAfterSendForTests ({});
        EXPECT_TRUE (acted);

        sender.flush();
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        EXPECT_EQ (p.synth.editByte (20), inBetween);
        EXPECT_EQ (p.editByte (20), inBetween);
        EXPECT_EQ (p.processor->getParameter (20), p.normalised (20, inBetween));
    }
}

//==============================================================================
// The host's value of parameter 20 waits while another writer changes 20:
// an edit on the editor page (sent at once), an edit on the synthesizer, or a
// program selected on the synthesizer. The host's value reaches the
// synthesizer after that change, so the edit buffer ends on it too, as the
// synthesizer does.
TEST (Threads, AHostValueSentAfterAnotherChangeEndsInTheEditBufferAsOnTheSynthesizer)
{
    enum class Other { pageEdit, synthEdit, synthProgram };

    for (const auto other : { Other::pageEdit, Other::synthEdit, Other::synthProgram })
    {
        SCOPED_TRACE (other == Other::pageEdit ? "an edit on the page" : other == Other::synthEdit ? "an edit on the synthesizer"
                                                                                                    : "a program on the synthesizer");
        Plugin p;
        auto& sender = p.processor->getAutomationSender();
        sender.stopSending();

        const int slot = p.slotWhoseByteDiffers (20);

        ASSERT_GE (slot, 0);
        const int otherByte = other == Other::synthProgram ? p.bankAByte (slot, 20)
                                                           : p.byteMovedBy (20, 2);
        const int hostByte = (std::max (otherByte, p.editByte (20)) + 1) % (p.hostRange (20) + 1);
        ASSERT_NE (hostByte, otherByte);

        p.setOnHostThread (20, hostByte);

        switch (other)
        {
            case Other::pageEdit:     p.processor->setProgramParameter (20, otherByte, true, true); break;
            case Other::synthEdit:    p.synth.frontPanelEdit (20, otherByte); break;
            case Other::synthProgram: p.synth.sendRaw (MidiMessage::programChange (1, slot)); break;
        }

        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        ASSERT_TRUE (p.until ([&] { return p.editByte (20) == otherByte; }));

        sender.flush();
        ASSERT_TRUE (p.synth.waitUntilIdle (longWait));
        EXPECT_EQ (p.synth.editByte (20), hostByte);
        EXPECT_EQ (p.editByte (20), hostByte);
        EXPECT_EQ (p.processor->getParameter (20), p.normalised (20, hostByte));
    }
}
