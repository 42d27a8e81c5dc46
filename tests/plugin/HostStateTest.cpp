/*
 * Each test loads the plug-in through the Vst3Loader fixture, reads or sets its state with the
 * vst3state helpers, and compares bank chunks against the layout in hosted. The first test checks
 * only a fresh instance's chunk. The second gives one instance a crafted bank, edits it, saves it
 * and restores the save into a second instance.
 */
#include "Vst3Loader.h"
#include "Vst3State.h"

// The host's save and restore of a project: the state of the built VST3
// bundle, taken through JUCE's hosting classes, given to a fresh instance.
namespace
{
    using namespace juce;

    using namespace vst3state;
    using hosted::chunkSize;
    using hosted::editBufferAt;
    using hosted::craftedChunk;

    // Finds the parameter by its name (the first 64 characters); null when none is so named.
    AudioProcessorParameter* programParameter (AudioPluginInstance& instance)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == "Program")
                return parameter;

        return nullptr;
    }

    // Samples the 128 program names at normalized steps of i / 127; stays empty when there is no
    // Program parameter.
    StringArray programNames (AudioPluginInstance& instance)
    {
        StringArray names;

        if (auto* parameter = programParameter (instance))
            for (int i = 0; i < 128; ++i)
                names.add (parameter->getText ((float) i / 127.0f, 64));

        return names;
    }

    // Indexes the first 184 parameters directly, so the instance must have at least that many.
    Array<float> programParameterValues (AudioPluginInstance& instance)
    {
        Array<float> values;

        for (int i = 0; i < 184; ++i)
            values.add (instance.getParameters()[i]->getValue());

        return values;
    }

    using HostState = Vst3Loader;
}

TEST_F (HostState, AFreshInstanceSavesAWholeBankChunk)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto chunk = bankChunk (stateOf (*instance));
    ASSERT_EQ (chunk.getSize(), (size_t) chunkSize);
    EXPECT_EQ (String::fromUTF8 (static_cast<const char*> (chunk.getData()), 25), "MophoPluginBankVersion100");
    // The chunk's last byte (offset 33049) is the current program's index, 0 on a fresh instance.
    EXPECT_EQ (static_cast<const uint8*> (chunk.getData())[chunkSize - 1], 0);
}

TEST_F (HostState, AProjectReopensWithTheSameProgramsNamesCurrentProgramAndEditBuffer)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // The first instance gets its programs the way a host gives them, then the user edits.
    const auto crafted = craftedChunk();
    auto bytes = pluginBytes (stateOf (*first));
    ASSERT_GE (bytes.getSize(), (size_t) chunkSize);
    // The crafted chunk overwrites only the head of the plug-in's bytes; anything after chunkSize
    // stays as the instance wrote it.
    bytes.copyFrom (crafted.getData(), 0, crafted.getSize());
    const auto given = withPluginBytes (stateOf (*first), bytes);
    first->setStateInformation (given.getData(), (int) given.getSize());

    ASSERT_EQ (bankChunk (stateOf (*first)), crafted);
    // The crafted edit buffer has byte 5 at 0, so setting parameter 5 to 1 gives a byte the saved
    // chunk must show as nonzero.
    first->getParameters()[5]->setValue (1.0f);

    const auto saved = stateOf (*first);
    const auto savedChunk = bankChunk (saved);
    ASSERT_EQ (savedChunk.getSize(), (size_t) chunkSize);
    const auto* savedBytes = static_cast<const uint8*> (savedChunk.getData());
    EXPECT_NE (savedBytes[editBufferAt + 5], 0) << "the unsaved edit is in the chunk";

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (bankChunk (stateOf (*second)), savedChunk);

    const auto names = programNames (*second);
    ASSERT_EQ (names.size(), 128);
    EXPECT_EQ (names, programNames (*first));
    EXPECT_EQ (names[0], "Host Sound 000  ");
    EXPECT_EQ (names[127], "Host Sound 127  ");

    EXPECT_EQ (second->getCurrentProgram(), 42);
    EXPECT_EQ (programParameterValues (*second), programParameterValues (*first));
    EXPECT_EQ (second->getParameters()[5]->getValue(), 1.0f);
    // Program 42's record starts at 25 + 42 * 256 = 10777.
    EXPECT_NE (std::memcmp (savedBytes + editBufferAt, savedBytes + 25 + 42 * 256, 256), 0)
        << "the edit buffer is not program 42 as stored";
}
