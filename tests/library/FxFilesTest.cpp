/*
 * Exercises saving and loading of FX preset files (.fxp) and bank files (.fxb) against a
 * processor's host preset bank. The fixture empties a settings subfolder, fills the bank, makes
 * slot 9 current and gives it a distinct edit buffer. The tests then check byte layouts, what a
 * load changes, which messages it posts, and what an invalid or short file leaves alone. A preset
 * file is a 29-byte header plus one 256-byte program; a bank file is a 25-byte header, 128
 * programs, the edit buffer and one index byte.
 */
#include <gtest/gtest.h>
#include "library/FxBankFile.h"
#include "library/FxPresetFile.h"
#include "library/PresetBankTestSupport.h"
#include "support/GuiHost.h"
#include "support/MessagePump.h"
#include "synth/FileMan.h"

using namespace testing_support;
using namespace library_test;
using namespace preset_test;

namespace
{
    // A processor whose host preset bank holds 128 named programs, with slot 9
    // current and an edit buffer that is none of them.
    struct FxFixture : ::testing::Test
    {
        TestProcessor processor;
        // Members are initialised in declaration order, so processor exists before watch reads its
        // state.
        MessageWatch watch { processor->getState() };
        juce::File folder;
        juce::MemoryBlock edited;

        void SetUp() override
        {
            // Deleting and recreating the folder keeps each test's file count exact, which the
            // count of 1 further down depends on.
            folder = FileMan::settingsFolder().getChildFile ("fx");
            folder.deleteRecursively();
            folder.createDirectory();

            fillHostBank (*processor, "Bank Sound", 10);
            processor->getState().pluginProgramIndex = 9;
            edited = makeRecord ("Edited Sound", 5, 900);
            bank().setCurrentBytes (bytesOf (edited), 256);
            // Drains messages from this setup so that postedCodes later sees only what the code
            // under test posted.
            state().takeMessages();
        }

        Bank_Program& bank() const    { return processor->getHostPresetBank(); }
        MidiCntrState& state() const  { return processor->getState(); }
    };
}

TEST_F (FxFixture, APresetSaveOverAnExistingFileLeavesTheHeaderAndTheEditBuffer)
{
    // A larger zero-filled file already sits at the target, so the 285-byte result shows it is
    // replaced rather than appended to.
    const auto file = writeFile (folder.getChildFile ("Edited.fxp"), juce::MemoryBlock (4000, true));

    ASSERT_TRUE (FxPresetFile::save (*processor, file));

    const auto bytes = readAll (file);
    ASSERT_EQ (bytes.getSize(), 285u);
    EXPECT_EQ (slice (bytes, 0, 29), header ("MophoPluginSettingsVersion100"));
    EXPECT_EQ (slice (bytes, 29, 256), edited);

    // As the host's program chunk does: the edit buffer is stored into the current slot.
    EXPECT_EQ (bank().getProgramBlock (9), edited);
    // A single child means the save leaves no temporary or backup file beside the target.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
}

TEST_F (FxFixture, ABankSaveIsTheWholeBankWithTheEditBufferAndTheCurrentIndexLast)
{
    const auto file = writeFile (folder.getChildFile ("Mopho Preset Bank.fxb"), juce::MemoryBlock (50000, true));
    state().pluginProgramIndex = 77;

    ASSERT_TRUE (FxBankFile::save (*processor, file));

    const auto bytes = readAll (file);
    // 33050 = 25 header + 128 * 256 programs + 256 edit buffer + 1 index byte.
    ASSERT_EQ (bytes.getSize(), 33050u);
    EXPECT_EQ (slice (bytes, 0, 25), header ("MophoPluginBankVersion100"));

    for (int slot = 0; slot < 128; ++slot)
        ASSERT_EQ (slice (bytes, 25 + (size_t) slot * 256, 256), bank().getProgramBlock (slot)) << slot;

    // The edit buffer follows the last program at 25 + 32768 = 32793.
    EXPECT_EQ (slice (bytes, 32793, 256), edited);
    // The final byte at 33049 holds the current index, 77, set above.
    EXPECT_EQ (bytesOf (bytes)[33049], 77);
}

TEST_F (FxFixture, PresetFilesOf285BytesLoadAndShorterOnesChangeNothing)
{
    const auto program = makeRecord ("From File", 12, 333);
    auto chunk = header ("MophoPluginSettingsVersion100");
    chunk.append (program.getData(), program.getSize());
    ASSERT_EQ (chunk.getSize(), 285u);

    const auto before = bank().getProgramBlock (9);
    // 284 bytes is one byte short of a full preset.
    const auto shortFile = writeFile (folder.getChildFile ("short.fxp"), slice (chunk, 0, 284));
    EXPECT_FALSE (FxPresetFile::load (*processor, shortFile));
    EXPECT_EQ (bank().getProgramBlock (9), before);
    EXPECT_EQ (bank().getCurrentBlock(), edited);
    // A failed load posts no message.
    EXPECT_TRUE (postedCodes (state()).empty());

    // The header is not compared; bytes after the program are not read.
    chunk.append ("trailing", 8);
    // Corrupting the first header byte shows that load still accepts the file.
    static_cast<juce::uint8*> (chunk.getData())[0] = 'X';
    const auto file = writeFile (folder.getChildFile ("whole.fxp"), chunk);
    EXPECT_TRUE (FxPresetFile::load (*processor, file));
    EXPECT_EQ (bank().getProgramBlock (9), program);
    EXPECT_EQ (bank().getCurrentBlock(), program);
    // A preset load writes into the current slot without moving the index.
    EXPECT_EQ (state().pluginProgramIndex.load(), 9);
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));

    EXPECT_FALSE (FxPresetFile::load (*processor, folder.getChildFile ("missing.fxp")));
    // A missing file and a directory both fail.
    EXPECT_FALSE (FxPresetFile::load (*processor, folder));
}

TEST_F (FxFixture, AWholeBankFileBringsItsProgramsCurrentProgramAndIndex)
{
    const auto file = writeFile (folder.getChildFile ("whole.fxb"), bankChunk ("Loaded", 40, 21));

    ASSERT_TRUE (FxBankFile::load (*processor, file));

    EXPECT_EQ (bank().getProgramName (0), "Loaded 1        ");
    EXPECT_EQ (bank().getProgramName (127), "Loaded 128      ");
    EXPECT_EQ (state().pluginProgramIndex.load(), 21);
    EXPECT_EQ (bank().getCurrentName(), "Chunk Edit      ");
    EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));
}

// Fault: a bank load left the old program in the edit buffer, so the next
// preset save wrote it back over the program just loaded into the current slot.
TEST_F (FxFixture, ABankFileWithoutItsCurrentProgramReloadsTheEditBufferFromTheCurrentSlot)
{
    // 32793 bytes holds only header and programs; 33049 adds the edit buffer but no index byte.
    for (const int size : { 32793, 33049 })
    {
        SCOPED_TRACE (size);
        // Refilled each pass because the previous pass loaded over the bank.
        fillHostBank (*processor, "Bank Sound", 10);
        bank().setCurrentBytes (bytesOf (edited), 256);
        state().takeMessages();

        const auto file = writeFile (folder.getChildFile ("cut.fxb"), bankChunk ("Loaded", 40, 21, size));
        ASSERT_TRUE (FxBankFile::load (*processor, file));

        EXPECT_EQ (bank().getProgramName (9), "Loaded 10       ");
        // Without the index byte the current index stays 9.
        EXPECT_EQ (state().pluginProgramIndex.load(), 9);
        EXPECT_EQ (bank().getCurrentBlock(), bank().getProgramBlock (9));
        EXPECT_TRUE (posted (postedCodes (state()), MidiStateCode::editBufferReplaced));

        // The next preset save keeps the loaded program.
        const auto preset = folder.getChildFile ("after.fxp");
        ASSERT_TRUE (FxPresetFile::save (*processor, preset));
        EXPECT_EQ (slice (readAll (preset), 29, 256), bank().getProgramBlock (9));
        EXPECT_EQ (bank().getProgramName (9), "Loaded 10       ");
    }

    // One byte short of the programs: nothing changes.
    fillHostBank (*processor, "Bank Sound", 10);
    const auto before = bank().getProgramBlock (0);
    // 32792 is one byte below 25 + 128 * 256, too short for the programs.
    const auto file = writeFile (folder.getChildFile ("short.fxb"), bankChunk ("Loaded", 40, 21, 32792));
    EXPECT_FALSE (FxBankFile::load (*processor, file));
    EXPECT_EQ (bank().getProgramBlock (0), before);
    EXPECT_FALSE (FxBankFile::load (*processor, folder.getChildFile ("missing.fxb")));
}

// Fault: a save deleted the old file before writing the new one, so a failed
// write lost both; now the old file stays and the save says it failed.
TEST_F (FxFixture, AFailedSaveKeepsTheOldFile)
{
    const auto locked = folder.getChildFile ("locked");
    locked.createDirectory();
    const juce::MemoryBlock old ("old preset bytes", 16);
    const auto preset = writeFile (locked.getChildFile ("Kept.fxp"), old);
    const auto bank = writeFile (locked.getChildFile ("Kept.fxb"), old);

    {
        // Both saves are tried only while this lock is in scope; the reads below come after it
        // ends.
        UnwritableFolder lock (locked);
        ASSERT_TRUE (lock.usable());

        EXPECT_FALSE (FxPresetFile::save (*processor, preset));
        EXPECT_FALSE (FxBankFile::save (*processor, bank));
    }

    EXPECT_EQ (readAll (preset), old);
    EXPECT_EQ (readAll (bank), old);
    // Exactly the two original files remain, so neither save left anything else in the folder.
    EXPECT_EQ (locked.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 2);

    EXPECT_FALSE (FxPresetFile::save (*processor, folder));
    // A directory and a default-constructed File are both refused as targets.
    EXPECT_FALSE (FxBankFile::save (*processor, juce::File()));
}
