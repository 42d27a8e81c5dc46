/*
 * Tests how FileMan loads and saves program and bank files. Byte sequences are built from 256-byte
 * records: edit buffer dumps come from DSI_Program, program dumps are patched from those, and raw
 * messages come straight from the record. Each sequence is written into a folder under the home
 * directory. The tests then check which files load, what the loader keeps, and that saved files
 * read back unchanged. The fixture clears the settings folder and recreates that folder before
 * each test, and deletes the folder afterwards.
 */
#include <gtest/gtest.h>
#include "synth/FileMan.h"
#include "synth/Bank_Program.h"
#include "support/TestHome.h"

using namespace juce;

namespace
{
    using Bytes = std::vector<uint8>;

    // The left operand is taken by value, so a chain like stray + noteOn + dump builds a new
    // vector and leaves the named operands as they were.
    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // A record that uses bit 7 and every byte position.
    ByteArray testRecord (int seed)
    {
        ByteArray record;

        // The uint8 cast wraps the value modulo 256. For seed 1 at i = 10 this gives 130 + 101 =
        // 231, which has bit 7 set.
        for (int i = 0; i < 256; ++i)
            record.add ((uint8) (i * 13 + seed * 101));

        return record;
    }

    Bytes editBufferDump (const ByteArray& record)
    {
        DSI_Program program;
        const auto dump = program.makeEditBufferDump (record);
        return Bytes (dump.begin(), dump.end());
    }

    Bytes programDump (const ByteArray& record, int bank, int slot)
    {
        auto dump = editBufferDump (record);
        // Byte 3 becomes 0x02, and the bank and slot are inserted at positions 4 and 5. A program
        // dump is therefore two bytes longer than the edit buffer dump it came from, which the
        // bank test relies on when it reads dumps[4] and dumps[127 * 300 + 5].
        dump[3] = 0x02;
        dump.insert (dump.begin() + 4, { (uint8) bank, (uint8) slot });
        return dump;
    }

    Bytes rawMessage (const ByteArray& record)
    {
        // The record's first and last bytes become F0 and F7, and bit 7 is cleared from every byte
        // between them. The result is a properly framed 256-byte message that is not a dump, and
        // the loader keeps it as it is.
        Bytes message (record.begin(), record.end());
        message.front() = 0xf0;
        message.back() = 0xf7;

        for (size_t i = 1; i + 1 < message.size(); ++i)
            message[i] &= 0x7f;

        return message;
    }

    // identityReply is framed sysex but not a program. noteOn is not sysex. stray carries an F7
    // with no F0 before it, which tests that the loader skips bytes until a start byte.
    const Bytes identityReply { 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x01, 0x25, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xf7 };
    const Bytes noteOn { 0x90, 0x3c, 0x64 };
    const Bytes stray { 0x01, 0x02, 0xf7, 0x7f, 0x00 };

    struct ProgramFiles : ::testing::Test
    {
        ProgramFiles()
        {
            testing_support::freshSettingsFolder();
            folder.deleteRecursively();
            folder.createDirectory();
        }

        ~ProgramFiles() override { folder.deleteRecursively(); }

        String write (const String& name, const Bytes& bytes)
        {
            const auto file = folder.getChildFile (name);
            // Every case writes to the same name, so the old file is deleted first; without that,
            // appendData would add to the previous case's bytes.
            file.deleteFile();
            file.create();
            file.appendData (bytes.data(), bytes.size());
            return file.getFullPathName();
        }

        File folder { File::getSpecialLocation (File::userHomeDirectory).getChildFile ("program-files") };
        FileMan files;
    };
}

TEST_F (ProgramFiles, TheFirstSysexMessageDecidesAProgramFile)
{
    const auto record = testRecord (1);
    const auto raw = rawMessage (record);
    const auto whole = editBufferDump (record);
    const Bytes truncated (whole.begin(), whole.begin() + 200);
    ByteArray rawRecord (raw.data(), (int) raw.size());

    // Only the first framed message decides the result. Bytes before the first F0 and messages
    // after the dump are ignored. A leading identity reply makes the file fail even with a good
    // dump behind it. The 299-byte and 9-byte messages are framed but have sizes the loader
    // refuses.
    const struct { const char* name; Bytes file; bool loads; ByteArray expected; } cases[] =
    {
        { "edit buffer dump",                 editBufferDump (record),                                   true,  record },
        { "program dump",                     programDump (record, 2, 77),                               true,  record },
        { "256-byte message taken raw",       raw,                                                       true,  rawRecord },
        { "dump followed by other messages",  editBufferDump (record) + noteOn + identityReply + stray,   true,  record },
        { "stray bytes before the dump",      stray + noteOn + programDump (record, 0, 1),               true,  record },
        { "identity reply first",             identityReply + programDump (record, 0, 1),                false, {} },
        { "truncated dump",                   truncated, false, {} },
        { "truncated dump then a message",    truncated + identityReply, false, {} },
        { "299-byte message",                 Bytes { 0xf0 } + Bytes (297, 0x11) + Bytes { 0xf7 },      false, {} },
        { "9 bytes",                          { 0xf0, 0x01, 0x25, 0x03, 0x00, 0x00, 0x00, 0x00, 0xf7 }, false, {} },
        { "10 bytes, short message",          { 0x00, 0xf0, 0x01, 0x25, 0x03, 0x00, 0x00, 0x00, 0x00, 0xf7 }, false, {} },
        { "no start byte",                    Bytes (400, 0x22) + Bytes { 0xf7 },                        false, {} },
        { "empty",                            {},                                                        false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = write ("case.syx", c.file);

        EXPECT_EQ (files.loadProgramFile (path), c.loads);
        // The whole file's bytes are kept whether or not a program was found.
        EXPECT_EQ (files.getFileData(), ByteArray (c.file.data(), (int) c.file.size()));

        if (c.loads)
            EXPECT_EQ (files.getProgram()->getData(), c.expected);
    }

    // An empty, relative, directory or missing path fails, and it also clears the previous case's
    // file data.
    for (const auto& path : { String(), String ("relative/sound.m_p"), folder.getFullPathName(),
                              folder.getChildFile ("missing.m_p").getFullPathName() })
    {
        SCOPED_TRACE (path);
        EXPECT_FALSE (files.loadProgramFile (path));
        EXPECT_TRUE (files.getFileData().isEmpty());
    }
}

TEST_F (ProgramFiles, ABankFileYieldsEveryFramedDump)
{
    Bytes dumps, dumpsWithStrays;

    for (int slot = 0; slot < 128; ++slot)
    {
        const auto dump = programDump (testRecord (slot), 1, slot);
        dumps = dumps + dump;
        dumpsWithStrays = dumpsWithStrays + stray + dump;
    }

    // This 300-byte run starts with F0 but ends in 0x00 rather than F7. The loader has to pass
    // over it and still find the dump behind it.
    Bytes notADump = Bytes { 0xf0 } + Bytes (298, 0x10) + Bytes { 0x00 };
    const auto one = programDump (testRecord (3), 0, 3);

    // Only program dumps are counted; edit buffer dumps, identity replies and strays are dropped.
    // The kept data is the dumps joined back to back with nothing between them, and a dump missing
    // its final byte is not counted.
    const struct { const char* name; Bytes file; int count; Bytes found; } cases[] =
    {
        { "128 dumps back to back",       dumps,                                      128, dumps },
        { "stray bytes before each dump", dumpsWithStrays,                            128, dumps },
        { "unframed run skipped",         notADump + one,                             1,   one },
        { "identity reply before a dump", identityReply + one,                        1,   one },
        { "dump cut off at the end",      stray + Bytes (one.begin(), one.end() - 1), 0,   {} },
        { "edit buffer dumps only",       editBufferDump (testRecord (1)) + editBufferDump (testRecord (2)), 0, {} },
        { "9 bytes",                      Bytes (9, 0xf0),                            0,   {} },
        { "empty",                        {},                                         0,   {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = write ("case.m_b", c.file);

        // Loading succeeds exactly when at least one dump was found.
        EXPECT_EQ (files.loadProgramBankFile (path), c.count > 0);
        EXPECT_EQ (files.getProgram()->getDumpCount(), c.count);

        if (c.count > 0)
            EXPECT_EQ (files.getProgram()->getData(), ByteArray (c.found.data(), (int) c.found.size()));
    }

    EXPECT_FALSE (files.loadProgramBankFile (folder.getFullPathName()));
    EXPECT_FALSE (files.loadProgramBankFile ({}));
}

TEST_F (ProgramFiles, SavedProgramAndBankFilesReadBackUnchanged)
{
    for (const auto* name : { "sound.m_p", "sound.syx" })
    {
        SCOPED_TRACE (name);
        const auto record = testRecord (5);
        const auto path = folder.getChildFile (name).getFullPathName();

        ASSERT_TRUE (FileMan::saveProgramFile (path, record));
        // The .m_p and .syx names give the same 298-byte file.
        EXPECT_EQ (File (path).getSize(), 298);
        ASSERT_TRUE (files.loadProgramFile (path));
        EXPECT_EQ (files.getProgram()->getData(), record);
    }

    Bank_Program bank ("bank");
    bank.initialise();

    for (int slot = 0; slot < 128; ++slot)
        bank.setProgram (slot, testRecord (slot));

    for (const auto* name : { "bank.m_b", "bank.syx" })
    {
        SCOPED_TRACE (name);
        const auto path = folder.getChildFile (name).getFullPathName();

        // The third argument becomes the bank byte of every dump, which is checked at offset 4.
        // Offset 5 of the last 300-byte dump holds its slot, 127.
        ASSERT_TRUE (FileMan::saveProgramBankFile (path, bank, 2));
        EXPECT_EQ (File (path).getSize(), 128 * 300);
        ASSERT_TRUE (files.loadProgramBankFile (path));
        ASSERT_EQ (files.getProgram()->getDumpCount(), 128);

        const auto& dumps = files.getProgram()->getData();
        EXPECT_EQ (dumps[4], 2);
        EXPECT_EQ (dumps[127 * 300 + 5], 127);

        Bank_Program loaded ("loaded");
        loaded.initialise();
        // loadSysexImage reads the joined dumps back into a bank, and the result is compared slot
        // by slot with the bank that was saved.
        loaded.loadSysexImage (dumps);

        for (int slot = 0; slot < 128; ++slot)
            EXPECT_EQ (loaded.getProgram (slot), bank.getProgram (slot)) << "slot " << slot;
    }

    // A file that cannot be written says so and leaves what was there.
    const auto target = folder.getChildFile ("taken.m_p");
    // A directory sitting at the target path makes both saves fail, and the directory is left in
    // place. An empty path fails as well.
    ASSERT_TRUE (target.createDirectory());
    EXPECT_FALSE (FileMan::saveProgramFile (target.getFullPathName(), testRecord (1)));
    EXPECT_FALSE (FileMan::saveProgramBankFile (target.getFullPathName(), bank));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_FALSE (FileMan::saveProgramFile ({}, testRecord (1)));
}
