/*
 * Checks the embedded program resources. The repository's generator must reproduce the committed
 * files byte for byte. The factory image must have the expected framing, bank layout and per-byte
 * ceilings, with all programs distinct. The default program dump must parse as a program within
 * range. The last two tests build a MidiCntrState after freshSettingsFolder, because its maxValues
 * table gives the ceilings and its start-up banks are compared with the image.
 */
#include <gtest/gtest.h>
#include "synth/MidiCntrState.h"
#include "synth/DSI_Program.h"
#include "synth/EmbeddedPrograms.h"
#include "support/TestHome.h"
#include <set>

namespace
{
    juce::File repoFile (const char* relative)
    {
        return juce::File (VANTOREL_SOURCE_DIR).getChildFile (relative);
    }

    const juce::uint8* factoryRecord (int bank, int slot)
    {
        // The image is a 13-byte header followed by three banks of 32768 bytes, each holding 128
        // records of 256 bytes; for example, bank 1 slot 2 starts at 13 + 32768 + 512 = 33293.
        return EmbeddedPrograms::factoryImage() + 13 + bank * 32768 + slot * 256;
    }
}

// The committed resources are exactly what the generator in the repository makes.
TEST (EmbeddedData, GeneratorReproducesTheCommittedFiles)
{
    // createTempFile only picks an unused name, so createDirectory is what makes the folder the
    // generator writes into.
    const auto out = juce::File::createTempFile ("programs");
    ASSERT_TRUE (out.createDirectory());

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray { VANTOREL_MAKE_PROGRAMS, out.getFullPathName() }));
    // The generator's output is read until it finishes, so the 60-second wait that follows only
    // bounds a generator that hangs.
    generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (60000));
    ASSERT_EQ (generator.getExitCode(), 0u);

    for (auto name : { "DefaultProgramDump.syx", "FactoryBankImage.bin" })
    {
        juce::MemoryBlock made, committed;
        ASSERT_TRUE (out.getChildFile (name).loadFileAsData (made)) << name;
        ASSERT_TRUE (repoFile ("resources").getChildFile (name).loadFileAsData (committed)) << name;
        EXPECT_EQ (made, committed) << name;
    }

    // The temporary folder is removed only when every assertion passed, since a failing ASSERT
    // returns before this line.
    out.deleteRecursively();
}

TEST (EmbeddedData, FactoryImageLayoutAndValueRanges)
{
    testing_support::freshSettingsFolder();
    MidiCntrState state (std::make_unique<testing_support::NoMidiBackend>());

    // 98330 = 13 + 3 × 32768 + 13: the header, three banks and a 13-byte trailer.
    ASSERT_EQ (EmbeddedPrograms::factoryImageSize(), 98330);
    const auto* image = EmbeddedPrograms::factoryImage();
    EXPECT_EQ (juce::String ((const char*) image, 13), "Mopho  Data >");
    // The trailer starts at 98330 − 13 = 98317.
    EXPECT_EQ (juce::String ((const char*) image + 98317, 13), "< Mopho  Data");

    std::set<juce::String> names;
    std::set<std::string> records;
    std::set<int> categories;

    for (int bank = 0; bank < 3; ++bank)
    {
        for (int slot = 0; slot < 128; ++slot)
        {
            const auto* record = factoryRecord (bank, slot);

            // Only the first 200 bytes of each 256-byte record are checked against the per-byte
            // ceilings in maxValues.
            for (int i = 0; i < 200; ++i)
                ASSERT_LE (record[i], state.maxValues[(size_t) i]) << "bank " << bank << " slot " << slot << " byte " << i;

            names.insert (DSI_Program::readName (record));
            records.insert (std::string ((const char*) record, 256));
            categories.insert (record[117]);
            EXPECT_GE (record[117], 1);
            EXPECT_LE (record[117], 25);
        }
    }

    // The sets drop duplicates, so 384 = 3 × 128 means no two programs share a name or record
    // bytes; 25 categories within the range 1..25 means every category is used.
    EXPECT_EQ (names.size(), 384u);
    EXPECT_EQ (records.size(), 384u);
    EXPECT_EQ (categories.size(), 25u);

    // Each bank loaded at start-up (no data file) is the factory bank.
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ (std::memcmp (state.getSynthBank (bank)->getBankBlock().getData(), factoryRecord (bank, 0), 32768), 0) << bank;
}

TEST (EmbeddedData, DefaultProgramIsAValidEditBufferDump)
{
    testing_support::freshSettingsFolder();
    MidiCntrState state (std::make_unique<testing_support::NoMidiBackend>());

    const auto dump = EmbeddedPrograms::defaultProgramDump();
    // 298 bytes framed by 0xf0 and 0xf7, the MIDI system-exclusive start and end bytes.
    ASSERT_EQ (dump.size(), 298);
    EXPECT_EQ (dump[0], 0xf0);
    EXPECT_EQ (dump[3], 0x03);
    EXPECT_EQ (dump[297], 0xf7);

    DSI_Program program;
    ASSERT_TRUE (program.setImage (dump));
    // The default program has category 0, outside the 1..25 range that factory programs use.
    EXPECT_EQ (program.getCategory(), 0);

    for (int i = 0; i < 200; ++i)
        EXPECT_LE (program.getData()[i], state.maxValues[(size_t) i]) << i;
}
