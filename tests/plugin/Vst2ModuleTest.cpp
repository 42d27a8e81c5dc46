#include <gtest/gtest.h>
#include "RawVst2Host.h"
#include "RawVst3Host.h"
#include "HostedPrograms.h"
#include <cstring>

// The VST2 module through its raw entry point, as a minimal host calls it.
namespace
{
    using namespace raw_vst2;

    struct Vst2Module : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_NE (module.handle, nullptr) << dlerror();
            hostLog().forget();
            effect = std::make_unique<Effect> (module);
            ASSERT_NE (effect->effect, nullptr);
        }

        void TearDown() override
        {
            effect.reset();
        }

        AEffect& fx()   { return *effect->effect; }

        Module module { VANTOREL_VST2_MODULE };
        std::unique_ptr<Effect> effect;
    };
}

TEST_F (Vst2Module, AnswersWhatAHostAsks)
{
    EXPECT_EQ (fx().magic, 0x56737450);          // 'VstP'
    EXPECT_EQ (fx().uniqueID, 0x52787770);       // 'Rxwp'
    EXPECT_EQ (fx().version, 300);
    EXPECT_EQ (fx().numInputs, 2);
    EXPECT_EQ (fx().numOutputs, 2);
    EXPECT_EQ (fx().numParams, 184);
    EXPECT_EQ (fx().numPrograms, 128);
    EXPECT_NE (fx().flags & effFlagsProgramChunks, 0);

    EXPECT_EQ (effect->text (effGetVendorString), "Brennmarok");

    // The vendor version says what the version field says (it said 196608,
    // the version code of 3.0.0, which a host showed as "version 196608").
    EXPECT_EQ (effect->dispatch (effGetVendorVersion), 300);
    EXPECT_EQ (effect->text (effGetEffectName), "Vantorel");
    EXPECT_EQ (effect->text (effGetProgramNameIndexed, 5).trimEnd(), "Untitled");

    // It receives MIDI events and sends them.
    for (const auto* what : { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent" })
        EXPECT_TRUE (effect->canDo (what)) << what;

    // The program parameters are its parameters, with their names.
    for (const int index : { 0, 21, 120, 183 })
        EXPECT_EQ (effect->text (effGetParamName, index), ParDes::parameterShortName (index)) << index;

    EXPECT_EQ (effect->text (effGetParamName, 184), "");
    EXPECT_EQ (effect->text (effGetParamName, 186), "");
}

TEST_F (Vst2Module, ParametersPastTheProgramParametersDoNothing)
{
    effect->start();
    const auto before = effect->chunk (0);
    hostLog().forget();

    EXPECT_EQ (fx().getParameter (&fx(), 200), 0.0f);
    EXPECT_EQ (fx().getParameter (&fx(), 184), 0.0f);

    for (const int index : { 184, 186, 217, 441 })
        fx().setParameter (&fx(), index, 1.0f);

    EXPECT_TRUE (effect->nextBlock().empty());
    juce::Thread::sleep (300);
    effect->process();

    EXPECT_EQ (effect->chunk (0), before);
    EXPECT_EQ (hostLog().count (audioMasterAutomate), 0);
    EXPECT_EQ (hostLog().count (audioMasterProcessEvents), 0);
    EXPECT_EQ (hostLog().count (audioMasterBeginEdit), 0);

    // A program parameter still takes the host's value.
    fx().setParameter (&fx(), 20, 1.0f);
    EXPECT_EQ (fx().getParameter (&fx(), 20), 1.0f);
}

TEST_F (Vst2Module, ChunksAreTheBankAndProgramStates)
{
    const auto bank = effect->chunk (0);
    ASSERT_EQ (bank.getSize(), 33050u);
    EXPECT_EQ (std::memcmp (bank.getData(), "MophoPluginBankVersion100", 25), 0);

    const auto program = effect->chunk (1);
    ASSERT_EQ (program.getSize(), 285u);
    EXPECT_EQ (std::memcmp (program.getData(), "MophoPluginSettingsVersion100", 29), 0);

    // A bank chunk given to another instance comes back as it was.
    const auto crafted = hosted::craftedChunk();
    Effect other (module);
    ASSERT_NE (other.effect, nullptr);
    other.setChunk (0, crafted);
    EXPECT_EQ (other.chunk (0), crafted);
    EXPECT_EQ (other.dispatch (effGetProgram), 42);
    EXPECT_EQ (other.text (effGetProgramNameIndexed, 7).trimEnd(), "Host Sound 007");
}

TEST_F (Vst2Module, PassesAudioThroughBitForBit)
{
    effect->start();

    std::vector<float> inL (512), inR (512), outL (512, 9.0f), outR (512, 9.0f);
    juce::Random random (3);
    for (int i = 0; i < 512; ++i)
    {
        inL[(size_t) i] = random.nextFloat() - 0.5f;
        inR[(size_t) i] = random.nextFloat() - 0.5f;
    }

    float* inputs[] = { inL.data(), inR.data() };
    float* outputs[] = { outL.data(), outR.data() };
    fx().processReplacing (&fx(), inputs, outputs, 512);

    EXPECT_EQ (outL, inL);
    EXPECT_EQ (outR, inR);
}

// JUCE's VST2 wrapper tells a host no defaults and no steps (it does not
// answer the parameter-properties request); what a VST2 host reads of a fresh
// instance, and commonly keeps as each parameter's default, is what the VST3
// module declares as the defaults of the same 184 parameters.
TEST_F (Vst2Module, AFreshInstanceReadsTheDefaultsTheVst3ModuleDeclares)
{
    raw_vst3::HostApplication host;
    raw_vst3::Module vst3 (VANTOREL_VST3_BINARY);
    raw_vst3::Instance declaring (vst3, host);
    ASSERT_TRUE (declaring.usable());

    const auto declared = declaring.ownParameters();
    ASSERT_EQ (fx().numParams, 184);
    ASSERT_GE (declared.size(), 184u);

    for (int i = 0; i < fx().numParams; ++i)
        EXPECT_FLOAT_EQ (fx().getParameter (&fx(), i), (float) declared[(size_t) i].defaultNormalizedValue)
            << effect->text (effGetParamName, i);
}

// A host thread (every thread of this host is one: the module runs its own
// message thread) sets program parameters of each kind to several values in a
// row and reads each back at once, value and text. The module's automation
// worker stored the byte of each value as it sent it, also when the host had
// stored a newer one meanwhile: parameter 57 set to 0.5 read back 0.25 and
// "Reverse Sawtooth", 49 read "Sub Osc 2" for "LFO All Amt".
TEST_F (Vst2Module, AHostThreadNoLongerReadsAnOlderValueThanTheOneItSet)
{
    effect->start();
    const hosted::Tables tables;
    constexpr int rounds = 300, valuesInARow = 5;
    int reads = 0;
    juce::StringArray wrong;

    for (int r = 0; r < rounds; ++r)
        for (const int index : hosted::parameterKinds)
            for (int k = 0; k < valuesInARow; ++k)
            {
                const int value = hosted::valueInARow (tables.range (index), r * valuesInARow + k);
                const float hostValue = tables.hostValue (index, value);
                fx().setParameter (&fx(), index, hostValue);

                const float read = fx().getParameter (&fx(), index);
                const auto text = effect->text (effGetParamDisplay, index);
                const auto expectedText = tables.text (index, hostValue).substring (0, 24);
                reads += 2;

                if (read != tables.hostValue (index, value) || text != expectedText)
                    wrong.add ("parameter " + juce::String (index) + " set to " + juce::String (hostValue) + " (" + expectedText
                               + ") reads " + juce::String (read) + " (" + text + ")");
            }

    EXPECT_EQ (wrong.size(), 0) << "of " << reads << " reads, e.g. " << wrong.joinIntoString ("; ").substring (0, 600);
}
