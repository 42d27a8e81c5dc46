#include "synth/MidiTestSupport.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/DSI_Program.h"
#include <functional>
#include <map>
#include <mutex>
#include <thread>

using namespace juce;
using namespace midi_test;

namespace
{
    constexpr int longWait = 60000;   // generous: a loaded two-core machine

    // What the host hears from the processor.
    struct HostListener : public AudioProcessorListener
    {
        void audioProcessorParameterChanged (AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> take()
        {
            const std::lock_guard<std::mutex> sl (mutex);
            auto taken = changes;
            changes.clear();
            return taken;
        }

        // The last normalised value reported for index, or -1.
        float last (int index)
        {
            const std::lock_guard<std::mutex> sl (mutex);

            for (auto it = changes.rbegin(); it != changes.rend(); ++it)
                if (it->first == index)
                    return it->second;

            return -1.0f;
        }

        std::mutex mutex;
        std::vector<std::pair<int, float>> changes;
    };

    // The plug-in as a host holds it, with the simulated synthesizer on its ports.
    struct LinkedPlugin
    {
        LinkedPlugin()
        {
            clearSettingsFolder();
            plugInSynth (backend);
            processor = std::make_unique<RavlexAudioProcessor> (backend.share());
            processor->addListener (&host);
            state().addListener (&editor);
            state().selectInputPort (2);
            state().selectOutputPort (2);
        }

        ~LinkedPlugin()
        {
            state().removeListener (&editor);
            processor->removeListener (&host);
            processor.reset();
            clearSettingsFolder();
        }

        MidiCntrState& state()   { return processor->getState(); }
        Bank_Program& hostBank() { return processor->getHostPresetBank(); }
        int editByte (int index) { return hostBank().getCurrentByte (index); }

        Bytes synthBank (int bank)  { return bankBytes (*state().getSynthBank (bank)); }
        Bytes editBuffer()          { return recordBytes (hostBank().copyCurrent()); }

        std::vector<int> takeCodes()
        {
            std::vector<int> codes;
            for (auto word : state().takeMessages())
                codes.push_back (MidiStateMessage::code (word));
            return codes;
        }

        // Pumps the message loop until cond holds.
        static bool until (const std::function<bool()>& cond, int timeout = longWait)
        {
            return testing_support::pumpUntil (cond, timeout);
        }

        VirtualMidiBackend backend;
        SimulatedSynth synth { backend, synthOutId, synthInId };
        HostListener host;
        QuietListener editor;
        std::unique_ptr<RavlexAudioProcessor> processor;
    };

    int count (const std::vector<int>& codes, int code)
    {
        return (int) std::count (codes.begin(), codes.end(), code);
    }
}

TEST (MidiEndToEnd, PluginEditsChangeTheSynthesizer)
{
    struct Case { const char* what; int parameter, value; std::function<void (LinkedPlugin&, int, int)> edit; };

    const std::vector<Case> cases =
    {
        { "page edit", 20, 77, [] (auto& p, int i, int v) { p.processor->setProgramParameter (i, v, true, true); } },
        { "page edit, number 114", 5, 99, [] (auto& p, int i, int v) { p.processor->setProgramParameter (i, v, true, true); } },
        { "page edit, value above 127", 25, 200, [] (auto& p, int i, int v) { p.processor->setProgramParameter (i, v, true, true); } },
        { "name character", 190, 'x', [] (auto& p, int i, int v) { p.processor->setProgramParameter (i, v, true, true); } },
        { "host automation, message thread", 21, 127,
          [] (auto& p, int i, int v) { p.processor->setParameter (i, (float) v / (float) p.state().maxValues[(size_t) i]); } },
        { "host automation, another thread", 32, 64,
          [] (auto& p, int i, int v)
          {
              std::thread host ([&] { p.processor->setParameter (i, (float) v / 127.0f); });
              host.join();
              p.processor->getAutomationSender().flush();
          } },
        { "link state edit", 40, 9, [] (auto& p, int i, int v) { p.state().setParameterAndSend (i, v); } },
    };

    LinkedPlugin p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (p.synth.editByte (c.parameter), c.value);
        c.edit (p, c.parameter, c.value);
        EXPECT_TRUE (p.until ([&] { return p.synth.editByte (c.parameter) == c.value; }));
        EXPECT_EQ (p.editByte (c.parameter), c.value);
    }

    // A global edit sets the synthesizer's global.
    p.state().sendGlobalNrpn (392, 3);
    EXPECT_TRUE (p.until ([&] { return p.synth.globalValue (21) == 3; }));
}

// Host automation that repeats a value sends nothing the second time; host
// values are scaled by their own range (pitch bend by 16363).
TEST (MidiEndToEnd, AutomationSendsOnlyChangedValues)
{
    LinkedPlugin p;
    p.backend.clearOutputLog (synthOutId);

    // A set on the message thread goes out at once, or, when it meets a pass
    // of the automation worker (its look at start, or once a second), after
    // it: the flush waits for that.
    p.processor->setParameter (5, 0.5f);
    p.processor->setParameter (5, 0.5f);
    p.processor->getAutomationSender().flush();
    EXPECT_EQ (p.backend.sentMessages (synthOutId),
               (Messages { bytes ({ 0xb0, 0x63, 0x00 }), bytes ({ 0xb0, 0x62, 0x72 }),
                           bytes ({ 0xb0, 0x06, 0x00 }), bytes ({ 0xb0, 0x26, 0x40 }) }));

    p.backend.clearOutputLog (synthOutId);
    p.processor->setParameter (HostParam::pitchBend, 1.0f);
    p.processor->setParameter (HostParam::pitchBend, 1.0f);
    p.processor->getAutomationSender().flush();
    EXPECT_EQ (p.backend.sentMessages (synthOutId), (Messages { bytes ({ 0xe0, 0x6b, 0x7f }) }));
    EXPECT_TRUE (p.until ([&] { return p.synth.pitchBend() == 16363; }));
}

// Fault: every parameter declared a default of 0, so a host's "reset to
// default" sent 0 to the synthesizer (a filter closed, oscillators detuned).
// The host sets the default it is given, from the message thread (a host's
// controller) or from another thread (automation during processing); the
// synthesizer gets the default program's value.
TEST (MidiEndToEnd, AHostsResetSendsTheDefaultProgramsValueNotZero)
{
    LinkedPlugin p;
    const DSI_Program defaultProgram;

    const auto hostSets = [&p] (int index, float value, bool fromAnotherThread)
    {
        if (! fromAnotherThread)
        {
            p.processor->setParameter (index, value);
            return;
        }

        std::thread audio ([&] { p.processor->setParameter (index, value); });
        audio.join();
    };

    struct Case { const char* what; int parameter; bool fromAnotherThread; };
    for (const auto c : { Case { "OSC1 Fine Tune", 1, false }, Case { "OSC1 Kbd On/Off", 4, true },
                          Case { "Filter Freq", 20, true }, Case { "Flt Env Amt", 25, false },
                          Case { "Program Volume", 40, false }, Case { "Knob 1", 105, true } })
    {
        SCOPED_TRACE (c.what);
        const int range = p.state().maxValues[(size_t) c.parameter];
        const int expected = defaultProgram.getData()[c.parameter];
        ASSERT_NE (expected, 0);

        // Away from the default first, as a user's edits take it.
        const int away = expected == range ? 0 : range;
        hostSets (c.parameter, (float) away / (float) range, c.fromAnotherThread);
        ASSERT_TRUE (p.until ([&] { return p.synth.editByte (c.parameter) == away; }));

        hostSets (c.parameter, p.processor->getParameterDefaultValue (c.parameter), c.fromAnotherThread);
        ASSERT_TRUE (p.until ([&] { return p.synth.editByte (c.parameter) == expected; })) << p.synth.editByte (c.parameter);
        EXPECT_EQ (p.editByte (c.parameter), expected);
    }
}

TEST (MidiEndToEnd, HostControllersPlayTheSynthesizer)
{
    LinkedPlugin p;
    auto& s = p.synth;

    p.processor->setParameter (HostParam::firstController + 7, 90.0f / 127.0f);
    p.processor->setParameter (HostParam::pitchBend, 1000.0f / 16363.0f);
    p.processor->setParameter (HostParam::firstAftertouch + 60, 64.0f / 127.0f);
    p.processor->setParameter (HostParam::channelPressure, 99.0f / 127.0f);
    p.state().sendNoteOn (p.state().midiChannel.load(), 62, 90);
    p.state().sendModWheelController (1, 33);

    EXPECT_TRUE (p.until ([&] { return s.controllerValue (7) == 90 && s.pitchBend() == 1000 && s.polyPressure (60) == 64
                                        && s.channelPressure() == 99 && s.lastNoteOn() == 62 && s.controllerValue (1) == 33; }));
    EXPECT_EQ (s.lastVelocity(), 90);

    // Bank then program: the synthesizer switches; the plug-in takes its own copy and asks for nothing.
    p.processor->setParameter (HostParam::bank, 1.0f);
    p.processor->setParameter (HostParam::program, 5.0f / 127.0f);
    EXPECT_TRUE (p.until ([&] { return s.currentBank() == 2 && s.currentProgram() == 5; }));
    EXPECT_EQ (s.editBuffer(), s.program (2, 5));
    EXPECT_EQ (p.editBuffer(), programBytes (*p.state().getSynthBank (2), 5));
    ASSERT_TRUE (s.waitUntilIdle());
    EXPECT_TRUE (s.requests().empty());
}

TEST (MidiEndToEnd, FrontPanelEditsReachTheEditBufferAndTheHost)
{
    LinkedPlugin p;
    const int filterFrequency = 20;
    const float range = (float) p.state().maxValues[(size_t) filterFrequency];

    p.synth.frontPanelEdit (filterFrequency, 90);
    EXPECT_TRUE (p.until ([&] { return p.editByte (filterFrequency) == 90 && p.host.last (filterFrequency) >= 0.0f; }));
    EXPECT_FLOAT_EQ (p.host.last (filterFrequency), 90.0f / range);
    EXPECT_FLOAT_EQ (p.processor->getParameter (filterFrequency), 90.0f / range);

    // The instrument sends only controller 38 for the next value of the same parameter.
    p.synth.sendRaw (message ({ 0xb0, 38, 91 }));
    EXPECT_TRUE (p.until ([&] { return p.editByte (filterFrequency) == 91; }));

    // Front-panel program change: the plug-in's copy of the program, and the host sees bank and program.
    p.host.take();
    p.synth.selectProgram (1, 3);
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_EQ (p.editBuffer(), programBytes (*p.state().getSynthBank (1), 3));
    EXPECT_TRUE (p.until ([&] { return p.host.last (HostParam::program) >= 0.0f && p.host.last (HostParam::bank) >= 0.0f; }));
    EXPECT_EQ (p.processor->getHostValue (HostParam::program), 3);
    EXPECT_EQ (p.processor->getHostValue (HostParam::bank), 1);

    // Notes played on it reach the host's MIDI; the wheels reach the host parameters.
    p.synth.playNote (64, 70);
    p.synth.movePitchWheel (1000);
    p.synth.moveModWheel (12);
    EXPECT_TRUE (p.until ([&] { return p.processor->getHostValue (HostParam::pitchBend) == 1000
                                        && p.processor->getHostValue (HostParam::modWheel) == 12; }));
    AudioBuffer<float> audio (2, 256);
    MidiBuffer hostMidi;
    p.processor->processBlock (audio, hostMidi);
    ASSERT_EQ (hostMidi.getNumEvents(), 1);
    EXPECT_EQ (testing_support::bytesOf ((*hostMidi.begin()).getMessage()), bytes ({ 0x90, 64, 70 }));

    const auto codes = p.takeCodes();
    EXPECT_GE (count (codes, MidiStateCode::noteOn), 1);
    EXPECT_GE (count (codes, MidiStateCode::pitchBend), 1);
    EXPECT_GE (count (codes, MidiStateCode::modWheel), 1);
}

// Renaming on the instrument sends the name's characters as NRPN 184-199:
// they change the edit buffer's name, and never the host's program parameter
// or its neighbours.
TEST (MidiEndToEnd, FrontPanelRenameChangesOnlyTheName)
{
    LinkedPlugin p;
    p.host.take();
    p.takeCodes();

    p.synth.frontPanelRename ("Front Panel Name");
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_EQ (p.hostBank().getCurrentName(), "Front Panel Name");
    p.until ([] { return false; }, 100);   // let anything queued on the message thread run

    for (const auto& [index, value] : p.host.take())
        EXPECT_FALSE (index >= 184 && index < 200) << index;

    EXPECT_EQ (p.processor->getHostValue (HostParam::program), 0);
    EXPECT_EQ (count (p.takeCodes(), MidiStateCode::parameterChanged), 16);
}

// Edits that move the instrument's NRPN selection or its values do not
// swallow the next edit from the plug-in.
TEST (MidiEndToEnd, TheNextEditAlwaysArrives)
{
    struct Case { const char* what; std::function<void (LinkedPlugin&)> event; };

    const std::vector<Case> cases =
    {
        { "global edit sent",           [] (auto& p) { p.state().sendGlobalNrpn (384, 5); } },
        { "host controller 99 sent",    [] (auto& p) { p.state().sendController (HostParam::firstController + 99, 3); } },
        { "host controller 6 sent",     [] (auto& p) { p.state().sendController (HostParam::firstController + 6, 1); } },
        { "edited on the front panel",  [] (auto& p) { p.synth.frontPanelEdit (20, 50); } },
        { "program changed on it",      [] (auto& p) { p.synth.selectProgram (0, 1); } },
        { "program selected here",      [] (auto& p) { p.state().selectBankProgram (0, 2, true, false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LinkedPlugin p;
        p.processor->setProgramParameter (20, 100, true, true);
        ASSERT_TRUE (p.until ([&] { return p.synth.editByte (20) == 100; }));

        c.event (p);
        ASSERT_TRUE (p.synth.waitUntilIdle());
        p.until ([] { return false; }, 50);

        // The same value again reaches the synthesizer, and so does the next one.
        p.processor->setProgramParameter (20, 100, true, true);
        EXPECT_TRUE (p.until ([&] { return p.synth.editByte (20) == 100; }));
        p.processor->setProgramParameter (20, 101, true, true);
        EXPECT_TRUE (p.until ([&] { return p.synth.editByte (20) == 101; }));
        ASSERT_TRUE (p.synth.waitUntilIdle());
        EXPECT_EQ (p.synth.editByte (20), 101);
        EXPECT_EQ (p.synth.globalValue (0), c.what == std::string ("global edit sent") ? 5 : SimulatedSynth::globalPattern (0));
    }
}

TEST (MidiEndToEnd, BankReceive)
{
    struct Case { const char* what; int mode, firstBank; bool editorThere; bool startedByFields; };

    for (const auto& c : std::vector<Case> { { "one bank", TransferMode::receiveBank, 1, true, false },
                                             { "one bank, editor gone", TransferMode::receiveBank, 2, false, true },
                                             { "all banks", TransferMode::receiveAllBanks, 0, true, true } })
    {
        SCOPED_TRACE (c.what);
        LinkedPlugin p;
        const auto editBefore = p.editBuffer();

        if (! c.editorThere)
            p.state().removeListener (&p.editor);

        p.takeCodes();

        if (c.startedByFields)
        {
            p.state().transferActive = true;
            p.state().receivingBanks = true;
            p.state().transferMode = c.mode;
            p.state().requestSysex (SysexRequest::programDump, c.firstBank, 0);
        }
        else
        {
            p.state().startBankReceive (c.mode, c.firstBank);
        }

        EXPECT_TRUE (p.until ([&] { return ! p.state().transferActive.load(); }));
        ASSERT_TRUE (p.synth.waitUntilIdle());

        // Exactly one request per program, in order, and nothing after the end.
        const int lastBank = c.mode == TransferMode::receiveAllBanks ? 2 : c.firstBank;
        std::vector<SimulatedSynth::Request> expected;
        for (int bank = c.firstBank; bank <= lastBank; ++bank)
            for (int program = 0; program < 128; ++program)
                expected.push_back ({ SysexRequest::programDump, bank, program });

        EXPECT_EQ (p.synth.requests().size(), expected.size());
        EXPECT_TRUE (p.synth.requests() == expected);

        for (int bank = c.firstBank; bank <= lastBank; ++bank)
            EXPECT_TRUE (p.synthBank (bank) == p.synth.bankImage (bank)) << bank;

        EXPECT_FALSE (p.state().receivingBanks.load());
        EXPECT_EQ (p.state().transferMode.load(), TransferMode::none);
        EXPECT_EQ (p.editBuffer(), editBefore);

        const auto codes = p.takeCodes();
        EXPECT_EQ (count (codes, MidiStateCode::transferProgress), c.editorThere ? (int) expected.size() : 0);
        EXPECT_EQ (count (codes, MidiStateCode::transferFinished), c.editorThere ? 1 : 0);

        if (! c.editorThere)
            p.state().addListener (&p.editor);
    }
}

// The synthesizer paced at the real wire rate: the receive takes the wire time
// of 128 dumps and ends equal.
TEST (MidiEndToEnd, BankReceiveAtTheWireRate)
{
    LinkedPlugin p;
    p.synth.setPaced (true);
    const auto start = Time::getMillisecondCounterHiRes();
    p.state().startBankReceive (TransferMode::receiveBank, 0);

    EXPECT_TRUE (p.until ([&] { return ! p.state().transferActive.load(); }, 120000));
    const double elapsed = Time::getMillisecondCounterHiRes() - start;
    EXPECT_TRUE (p.synthBank (0) == p.synth.bankImage (0));
    EXPECT_EQ (p.synth.requests().size(), 128u);
    EXPECT_GE (elapsed, 128 * 300 * 0.32 * 0.99);   // 12.29 s on the wire
}

// One answer lost: the receive waits where it is, harmlessly, until cancelled;
// the late answer to the request still outstanding then only fills its slot,
// and any other dump is taken as a single program.
TEST (MidiEndToEnd, StalledReceiveWaits)
{
    LinkedPlugin p;
    const auto factorySlot = [&] (int program) { return programBytes (*p.state().getSynthBank (1), program); };
    const auto untouched = factorySlot (100);

    p.synth.dropAnswer (40);
    p.state().startBankReceive (TransferMode::receiveBank, 1);
    EXPECT_TRUE (p.until ([&] { return p.synth.requests().size() == 40; }));
    ASSERT_TRUE (p.synth.waitUntilIdle());
    p.until ([] { return false; }, 100);

    EXPECT_EQ (p.synth.requests().size(), 40u);
    EXPECT_TRUE (p.state().transferActive.load());
    EXPECT_TRUE (p.state().receivingBanks.load());
    EXPECT_EQ (factorySlot (38), p.synth.program (1, 38));
    EXPECT_EQ (factorySlot (100), untouched);

    // The user's cancel, then the late answer.
    const auto edited = p.editBuffer();
    p.state().endTransfer();
    p.synth.sendRaw (message (SimulatedSynth::programDump (1, 39, p.synth.program (1, 39).data())));
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_EQ (p.editBuffer(), edited);
    EXPECT_EQ (factorySlot (39), p.synth.program (1, 39));

    p.synth.sendRaw (message (SimulatedSynth::programDump (1, 41, p.synth.program (1, 41).data())));
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_EQ (p.editBuffer(), p.synth.program (1, 41));
    EXPECT_EQ (p.state().currentBank.load(), 1);
    EXPECT_EQ (p.state().currentProgram.load(), 41);
    EXPECT_EQ (p.synth.requests().size(), 40u);
}

TEST (MidiEndToEnd, ConnectionCheck)
{
    LinkedPlugin p;

    // Silent: the request is heard, no answer, the state stays off-line.
    p.synth.setSilent (true);
    p.takeCodes();
    p.state().checkConnection();
    EXPECT_TRUE (p.until ([&] { return p.synth.requests().size() == 1; }));
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_FALSE (p.state().synthOnline.load());
    EXPECT_EQ (p.takeCodes(), std::vector<int> { MidiStateCode::synthOffline });

    // Answering: on line, with its global values.
    p.synth.setSilent (false);
    p.state().checkConnection();
    EXPECT_TRUE (p.until ([&] { return p.state().synthOnline.load(); }));
    EXPECT_EQ (p.takeCodes(), (std::vector<int> { MidiStateCode::synthOffline, MidiStateCode::synthOnline }));

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ ((int) p.state().globals[(size_t) i].load(), i < SimulatedSynth::numGlobals ? SimulatedSynth::globalPattern (i) : 0) << i;

    // One answer dropped: off-line again until the next check.
    p.synth.dropAnswer();
    p.state().checkConnection();
    EXPECT_TRUE (p.until ([&] { return p.synth.requests().size() == 3; }));
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_FALSE (p.state().synthOnline.load());
    p.state().checkConnection();
    EXPECT_TRUE (p.until ([&] { return p.state().synthOnline.load(); }));
}

TEST (MidiEndToEnd, EditBufferRequest)
{
    LinkedPlugin p;
    p.synth.frontPanelEdit (30, 5);
    p.synth.frontPanelRename ("Fetched");
    ASSERT_TRUE (p.synth.waitUntilIdle());

    p.state().requestSysex (SysexRequest::editBufferDump, 0, 0);
    ASSERT_TRUE (p.synth.waitUntilIdle());
    EXPECT_EQ (p.synth.requests().size(), 1u);
    EXPECT_EQ (p.editBuffer(), p.synth.editBuffer());
    EXPECT_EQ (p.hostBank().getCurrentName(), "Fetched         ");
}
