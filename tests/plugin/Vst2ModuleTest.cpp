#include <gtest/gtest.h>
#include <pluginterfaces/fst/aeffectx.h>
#include <juce_core/juce_core.h>
#include <dlfcn.h>
#include <cstring>

// The VST2 module through its raw entry point, as a minimal host calls it
// (JUCE's own VST2 hosting is not used with these interface headers).
namespace
{
    using EntryPoint = AEffect* (*) (audioMasterCallback);

    t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    struct Vst2Module : ::testing::Test
    {
        void SetUp() override
        {
            handle = dlopen (VANTOREL_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (handle, nullptr) << dlerror();
            auto entry = reinterpret_cast<EntryPoint> (dlsym (handle, "VSTPluginMain"));
            ASSERT_NE (entry, nullptr);
            effect = entry (&hostCallback);
            ASSERT_NE (effect, nullptr);
            dispatch (effOpen);
        }

        void TearDown() override
        {
            if (effect != nullptr)
                dispatch (effClose);

            if (handle != nullptr)
                dlclose (handle);
        }

        t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
        {
            return effect->dispatcher (effect, opcode, index, value, ptr, opt);
        }

        juce::String text (int opcode, int index = 0)
        {
            char buffer[256] = {};
            dispatch (opcode, index, 0, buffer);
            return juce::String (buffer);
        }

        void* handle = nullptr;
        AEffect* effect = nullptr;
    };
}

TEST_F (Vst2Module, AnswersWhatAHostAsks)
{
    EXPECT_EQ (effect->magic, 0x56737450);          // 'VstP'
    EXPECT_EQ (effect->uniqueID, 0x52787770);       // 'Rxwp'
    EXPECT_EQ (effect->version, 300);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->numParams, 443);
    EXPECT_EQ (effect->numPrograms, 128);
    EXPECT_NE (effect->flags & effFlagsProgramChunks, 0);

    EXPECT_EQ (text (effGetVendorString), "Brennmarok");
    EXPECT_EQ (text (effGetEffectName), "Vantorel");
    EXPECT_EQ (text (effGetParamName, 186).substring (0, 8), juce::String ("MOD WHEEL").substring (0, 8));
    EXPECT_EQ (text (effGetProgramNameIndexed, 5).trimEnd(), "Untitled");
}

TEST_F (Vst2Module, ChunksAreTheBankAndProgramStates)
{
    void* data = nullptr;
    const auto bankSize = dispatch (effGetChunk, 0, 0, &data);
    ASSERT_EQ (bankSize, 33050);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (std::memcmp (data, "MophoPluginBankVersion100", 25), 0);

    const auto programSize = dispatch (effGetChunk, 1, 0, &data);
    ASSERT_EQ (programSize, 285);
    EXPECT_EQ (std::memcmp (data, "MophoPluginSettingsVersion100", 29), 0);
}

TEST_F (Vst2Module, PassesAudioThroughBitForBit)
{
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, 512);
    dispatch (effMainsChanged, 0, 1);

    std::vector<float> inL (512), inR (512), outL (512, 9.0f), outR (512, 9.0f);
    juce::Random random (3);
    for (int i = 0; i < 512; ++i)
    {
        inL[(size_t) i] = random.nextFloat() - 0.5f;
        inR[(size_t) i] = random.nextFloat() - 0.5f;
    }

    float* inputs[] = { inL.data(), inR.data() };
    float* outputs[] = { outL.data(), outR.data() };
    effect->processReplacing (effect, inputs, outputs, 512);

    EXPECT_EQ (outL, inL);
    EXPECT_EQ (outR, inR);
    dispatch (effMainsChanged, 0, 0);
}
