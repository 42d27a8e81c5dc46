#include <gtest/gtest.h>
#include "RawVst2Host.h"
#include "HostedPrograms.h"
#include <juce_audio_basics/juce_audio_basics.h>

// The VST2 module in a raw VST2 host with the simulated synthesizer on its
// MIDI ports (a module built like Vantorel's, see module/SimulatedSynthModule.cpp):
// what the host gets in its blocks and through its callback when the editor
// selects programs and moves the wheels, and when the synthesizer plays.
namespace
{
    using namespace raw_vst2;

    // The module's own functions for what a host cannot do.
    struct Simulation
    {
        explicit Simulation (const Module& m)
            : release (m.find<void (*)()> ("simulatedRelease")),
              selectBankProgram (m.find<void (*) (int, int)> ("simulatedSelectBankProgram")),
              moveWheel (m.find<void (*) (int, int)> ("simulatedMoveWheel")),
              synthSendsBytes (m.find<void (*) (const juce::uint8*, int)> ("simulatedSynthSends")),
              synthEdits (m.find<void (*) (int, int)> ("simulatedSynthEdits")),
              sentToSynthBytes (m.find<int (*) (juce::uint8*, int)> ("simulatedSentToSynth")),
              synthBank (m.find<int (*)()> ("simulatedSynthBank")),
              synthProgram (m.find<int (*)()> ("simulatedSynthProgram")),
              synthPitchBend (m.find<int (*)()> ("simulatedSynthPitchBend")),
              synthController (m.find<int (*) (int)> ("simulatedSynthController")),
              editBufferByte (m.find<int (*) (int)> ("simulatedEditBufferByte")),
              currentBank (m.find<int (*)()> ("simulatedCurrentBank")),
              currentProgram (m.find<int (*)()> ("simulatedCurrentProgram")),
              editBufferIsSlot (m.find<int (*) (int, int)> ("simulatedEditBufferIsSlot")),
              stopAutomation (m.find<void (*)()> ("simulatedStopAutomation")),
              holdAPass (m.find<int (*)()> ("simulatedHoldAPass")),
              releaseThePass (m.find<void (*)()> ("simulatedReleaseThePass")),
              synthEditByte (m.find<int (*) (int)> ("simulatedSynthEditByte"))
        {
        }

        bool complete() const
        {
            return release && selectBankProgram && moveWheel && synthSendsBytes && synthEdits && sentToSynthBytes
                && synthBank && synthProgram && synthPitchBend && synthController && editBufferByte
                && currentBank && currentProgram && editBufferIsSlot && stopAutomation && holdAPass && releaseThePass
                && synthEditByte;
        }

        void synthSends (const juce::MidiMessage& m)   { synthSendsBytes (m.getRawData(), m.getRawDataSize()); }

        // What the plug-in sent to the synthesizer since the last call, message by message.
        Messages sentToSynth()
        {
            std::vector<juce::uint8> stream (4096);
            stream.resize ((size_t) juce::jmin (4096, sentToSynthBytes (stream.data(), (int) stream.size())));

            Messages messages;
            for (size_t i = 0; i < stream.size();)
            {
                const auto size = (size_t) juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte (stream[i]));
                messages.push_back (Bytes (stream.begin() + (long) i, stream.begin() + (long) juce::jmin (stream.size(), i + size)));
                i += size;
            }

            return messages;
        }

        void (*release)();
        void (*selectBankProgram) (int, int);
        void (*moveWheel) (int, int);
        void (*synthSendsBytes) (const juce::uint8*, int);
        void (*synthEdits) (int, int);
        int (*sentToSynthBytes) (juce::uint8*, int);
        int (*synthBank)();
        int (*synthProgram)();
        int (*synthPitchBend)();
        int (*synthController) (int);
        int (*editBufferByte) (int);
        int (*currentBank)();
        int (*currentProgram)();
        int (*editBufferIsSlot) (int, int);
        void (*stopAutomation)();
        int (*holdAPass)();
        void (*releaseThePass)();
        int (*synthEditByte) (int);
    };

    struct Vst2WithSynth : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_NE (module.handle, nullptr) << dlerror();
            ASSERT_TRUE (simulation.complete());
            hostLog().forget();
            effect = std::make_unique<Effect> (module);
            ASSERT_NE (effect->effect, nullptr);
            effect->start();
            settle();
            simulation.sentToSynth();
            hostLog().forget();
        }

        void TearDown() override
        {
            effect.reset();

            if (simulation.complete())
                simulation.release();
        }

        // Gives the module's message thread time to finish what the last calls started.
        static void settle()    { juce::Thread::sleep (200); }

        Module module { VANTOREL_VST2_SIMULATED_MODULE };
        Simulation simulation { module };
        std::unique_ptr<Effect> effect;
    };
}

TEST_F (Vst2WithSynth, AProgramSelectionReachesTheHostInTheNextBlockAndTheSynthesizer)
{
    simulation.selectBankProgram (1, 5);

    const Messages bankAndProgram { bytes ({ 0xb0, 0x20, 0x01 }), bytes ({ 0xc0, 0x05 }) };
    EXPECT_EQ (effect->nextBlock(), bankAndProgram);
    EXPECT_EQ (hostLog().count (audioMasterProcessEvents), 1);
    EXPECT_TRUE (effect->nextBlock().empty()) << "once";

    EXPECT_EQ (simulation.sentToSynth(), bankAndProgram);
    EXPECT_EQ (simulation.synthBank(), 1);
    EXPECT_EQ (simulation.synthProgram(), 5);
    EXPECT_EQ (simulation.editBufferIsSlot (1, 5), 1);

    settle();
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
}

TEST_F (Vst2WithSynth, WheelsReachTheHostAndTheSynthesizer)
{
    struct Case { bool pitch; int position; Bytes event; };
    const Case cases[] =
    {
        { true,  64,  bytes ({ 0xe0, 0x00, 0x40 }) },
        { false, 100, bytes ({ 0xb0, 0x01, 0x64 }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        simulation.moveWheel (c.pitch ? 1 : 0, c.position);
        EXPECT_EQ (effect->nextBlock(), Messages { c.event });
        EXPECT_EQ (simulation.sentToSynth(), Messages { c.event });
    }

    EXPECT_EQ (simulation.synthPitchBend(), 8192);
    EXPECT_EQ (simulation.synthController (1), 100);
    settle();
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
}

TEST_F (Vst2WithSynth, AProgramChangeFromTheSynthesizerGivesTheHostNothing)
{
    simulation.synthSends (juce::MidiMessage::programChange (1, 9));
    settle();

    EXPECT_EQ (simulation.editBufferIsSlot (0, 9), 1);
    EXPECT_TRUE (effect->nextBlock().empty());
    EXPECT_EQ (hostLog().count (audioMasterProcessEvents), 0);
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
    EXPECT_EQ (hostLog().count (audioMasterBeginEdit), 0);
    EXPECT_GE (hostLog().count (updateDisplayOpcode), 1) << "the host re-reads the values";

    // Its notes, wheels and controllers stay between it and the editor too.
    for (const auto& m : { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), juce::MidiMessage::noteOff (1, 60),
                           juce::MidiMessage::pitchWheel (1, 9000), juce::MidiMessage::controllerEvent (1, 1, 20),
                           juce::MidiMessage::controllerEvent (1, 7, 20), juce::MidiMessage::channelPressureChange (1, 5) })
        simulation.synthSends (m);

    settle();
    EXPECT_TRUE (effect->nextBlock().empty());
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
}

TEST_F (Vst2WithSynth, BankSelectOneWithBankACurrentLoadsBankBsProgramOnce)
{
    simulation.synthSends (juce::MidiMessage::programChange (1, 12));
    settle();
    ASSERT_EQ (simulation.currentBank(), 0);

    simulation.synthSends (juce::MidiMessage::controllerEvent (1, 32, 1));
    settle();
    EXPECT_EQ (simulation.currentBank(), 1);
    EXPECT_EQ (simulation.editBufferIsSlot (1, 12), 1);

    // An edit from the host, then the same bank select: nothing is reloaded.
    const bool wasZero = simulation.editBufferByte (20) == 0;
    effect->effect->setParameter (effect->effect, 20, wasZero ? 1.0f : 0.0f);
    simulation.synthSends (juce::MidiMessage::controllerEvent (1, 32, 1));
    settle();
    EXPECT_EQ (simulation.editBufferByte (20), wasZero ? 164 : 0);
    EXPECT_EQ (simulation.editBufferIsSlot (1, 12), 0);

    EXPECT_TRUE (effect->nextBlock().empty());
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
}

TEST_F (Vst2WithSynth, EventsOlderThanHalfASecondAreGoneFromTheNextBlock)
{
    simulation.moveWheel (0, 10);
    juce::Thread::sleep (700);
    simulation.moveWheel (0, 11);

    EXPECT_EQ (effect->nextBlock(), Messages { bytes ({ 0xb0, 0x01, 0x0b }) });
}

TEST_F (Vst2WithSynth, AnNrpnMappedTo185StoresItsByteWithoutAutomation)
{
    simulation.synthEdits (185, 'Z');
    settle();

    EXPECT_EQ (simulation.editBufferByte (185), 'Z');
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
    EXPECT_EQ (hostLog().count (audioMasterBeginEdit), 0);
    EXPECT_TRUE (effect->nextBlock().empty());
}

TEST_F (Vst2WithSynth, HostParametersPastTheProgramParametersSendNothing)
{
    auto& fx = *effect->effect;
    EXPECT_EQ (fx.numParams, 184);
    EXPECT_EQ (fx.getParameter (&fx, 200), 0.0f);

    fx.setParameter (&fx, 184, 1.0f);
    fx.setParameter (&fx, 441, 1.0f);
    settle();

    EXPECT_TRUE (simulation.sentToSynth().empty());
    EXPECT_TRUE (effect->nextBlock().empty());
    EXPECT_EQ (simulation.currentProgram(), 0);
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
}

// The automation worker held in the middle of a pass that took a parameter's
// value (behind an older change it waits on the output to send) while the
// host sets a newer one: the host reads the newer value back, also once the
// pass has sent the older one, and a change back to the older value reaches
// the synthesizer. The pass stored the older byte as it sent it: the host
// read it back, and JUCE's wrapper, which passes a value on only when it
// differs from what the plug-in reads, dropped the change back, so the newer
// value, still waiting, went out last.
TEST_F (Vst2WithSynth, AValueSetWhileAPassSendsAnOlderOneNoLongerReadsBackOlderNorIsLostGoingBack)
{
    auto& fx = *effect->effect;
    const hosted::Tables tables;

    for (const int index : hosted::parameterKinds)
    {
        SCOPED_TRACE (index);
        const int range = tables.range (index), start = simulation.editBufferByte (index);
        const int older = (start + 1) % (range + 1), newer = (start + 2) % (range + 1);
        const auto set = [&] (int i, int value) { fx.setParameter (&fx, i, (float) value / (float) tables.range (i)); };
        const auto readsBack = [&] (int value)
        {
            const auto text = effect->text (effGetParamDisplay, index);
            const auto expected = tables.text (index, tables.hostValue (index, value)).substring (0, 24);
            EXPECT_EQ (fx.getParameter (&fx, index), tables.hostValue (index, value));
            EXPECT_EQ (text, expected);
        };

        simulation.stopAutomation();
        set (30, (simulation.editBufferByte (30) + 1) % 128);
        set (index, older);
        const bool held = simulation.holdAPass() == 1;

        if (held)
        {
            set (index, newer);
            readsBack (newer);
        }

        simulation.releaseThePass();
        ASSERT_TRUE (held);

        {
            SCOPED_TRACE ("the held pass has sent the older value");
            readsBack (newer);
        }

        set (index, older);
        settle();
        EXPECT_EQ (simulation.synthEditByte (index), older);
        EXPECT_EQ (simulation.editBufferByte (index), older);
        readsBack (older);
    }
}
