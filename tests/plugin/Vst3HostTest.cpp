/*
 * Loads the built VST3 bundle through the Vst3Loader fixture and checks what a host sees of it:
 * its description, 445 parameters, 128 programs, and unchanged stereo audio. SetUp gives each test
 * a fresh instance, and TearDown releases it.
 */
#include "Vst3Loader.h"
#include "support/MessagePump.h"

// The built VST3 bundle, loaded the way a host loads it.
struct HostedVst3 : Vst3Loader
{
    void SetUp() override
    {
        Vst3Loader::SetUp();
        instance = load();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // instance.
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override   { instance.reset(); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostedVst3, DescribesItself)
{
    EXPECT_EQ (description.name, "Vantorel");
    EXPECT_EQ (description.manufacturerName, "Brennmarok");
    EXPECT_EQ (description.version, "3.0.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
}

// The host sees our 443 parameters, named as the processor names them, and
// the wrapper's own bypass and program parameters; nothing else.
TEST_F (HostedVst3, ListsTheParameters)
{
    const auto& parameters = instance->getParameters();
    // 443 processor parameters (0-442) plus the wrapper's Bypass and Program at 443 and 444.
    ASSERT_EQ (parameters.size(), 445);

    struct Case { int index; const char* name; };
    for (const auto c : { Case { 0, "OSC1 Freq" }, Case { 20, "Filter Freq" }, Case { 120, "Seq 1 Step 1" },
                          Case { 184, "PROGRAM" }, Case { 186, "MOD WHEEL" }, Case { 190, "CC# 5" },
                          Case { 217, "BANK" }, Case { 320, "AT# 7" }, Case { 441, "PITCHBEND" }, Case { 442, "CHANNELPRESS" } })
        EXPECT_EQ (parameters[c.index]->getName (64), juce::String (c.name)) << c.index;

    juce::StringArray wrapperOwn;
    for (int i = 443; i < parameters.size(); ++i)
        wrapperOwn.add (parameters[i]->getName (64));

    // Sorting keeps the check independent of which wrapper parameter is listed first.
    wrapperOwn.sort (true);
    EXPECT_EQ (wrapperOwn, juce::StringArray ({ "Bypass", "Program" }));
}

TEST_F (HostedVst3, OffersTheHostPresetBankAsPrograms)
{
    ASSERT_EQ (instance->getNumPrograms(), 128);

    for (int i : { 0, 1, 64, 127 })
        EXPECT_EQ (instance->getProgramName (i).trimEnd(), "Untitled") << i;
}

TEST_F (HostedVst3, PassesAudioThroughBitForBit)
{
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (42);
    // Fills each sample with a random value in [-1, 1).
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // A copy is taken before processing because processBlock works on the buffer in place.
    const juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 512 * sizeof (float)), 0) << ch;

    instance->releaseResources();
}
