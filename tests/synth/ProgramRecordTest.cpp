#include <gtest/gtest.h>
#include "synth/DSI_Program.h"
#include "synth/Bank_Program.h"
#include <functional>
#include "synth/EmbeddedPrograms.h"

namespace
{
    // A record whose every byte differs and half of them have bit 7 set.
    ByteArray patternedRecord (int seed = 0)
    {
        ByteArray record;
        for (int i = 0; i < 256; ++i)
            record.add ((juce::uint8) ((i * 37 + seed * 11 + 5) & 0xff));
        return record;
    }

    ByteArray programDump (int bank, int program, const ByteArray& record)
    {
        DSI_Program p;
        auto dump = p.makeEditBufferDump (record);           // F0 01 25 03 + packed + F7
        ByteArray out { 0xf0, 0x01, 0x25, 0x02, (juce::uint8) bank, (juce::uint8) program };
        out.addArray (dump.begin() + 4, 293);
        out.add (0xf7);
        return out;
    }
}

TEST (ProgramRecord, PackingRoundTripKeepsEveryBitAndFramesTheDump)
{
    const auto record = patternedRecord();
    DSI_Program program;
    const auto dump = program.makeEditBufferDump (record);

    ASSERT_EQ (dump.size(), 298);
    EXPECT_EQ (dump[0], 0xf0);
    EXPECT_EQ (dump[1], 0x01);
    EXPECT_EQ (dump[2], 0x25);
    EXPECT_EQ (dump[3], 0x03);
    EXPECT_EQ (dump[297], 0xf7);

    for (int i = 4; i < 297; ++i)
        EXPECT_LT (dump[i], 0x80) << "packed byte " << i << " must be 7-bit";

    ASSERT_TRUE (program.setImage (dump));
    EXPECT_EQ (program.getData(), record);

    // The same record as a 300-byte program dump (bank and program bytes unused).
    DSI_Program other;
    ASSERT_TRUE (other.setImage (programDump (2, 99, record)));
    EXPECT_EQ (other.getData(), record);
}

TEST (ProgramRecord, PackedLayoutPutsFlagBytesBeforeEachGroup)
{
    ByteArray record;
    record.insertMultiple (0, 0, 256);
    record.set (0, 0x80);     // group 0, n = 0
    record.set (6, 0xff);     // group 0, n = 6
    record.set (255, 0x81);   // last group, n = 3

    const auto dump = DSI_Program().makeEditBufferDump (record);
    EXPECT_EQ (dump[4], 0x41);            // flag byte of group 0: bits 0 and 6
    EXPECT_EQ (dump[4 + 1], 0x00);
    EXPECT_EQ (dump[4 + 7], 0x7f);
    EXPECT_EQ (dump[4 + 288], 0x08);      // flag byte of the last group: bit 3
    EXPECT_EQ (dump[4 + 292], 0x01);
}

TEST (ProgramRecord, SetImageAcceptsOnlyTheThreeSizes)
{
    DSI_Program program;
    const auto before = program.getData();

    for (int size : { 0, 1, 255, 257, 297, 299, 301, 600 })
    {
        ByteArray image;
        image.insertMultiple (0, 0x11, size);
        EXPECT_FALSE (program.setImage (image)) << size;
        EXPECT_EQ (program.getData(), before) << size;
    }

    auto raw = patternedRecord (3);
    EXPECT_TRUE (program.setImage (raw));
    EXPECT_EQ (program.getData(), raw);

    ByteArray shortPacked;
    shortPacked.insertMultiple (0, 0, 292);
    program.unpackData (shortPacked);
    EXPECT_EQ (program.getData(), raw);
}

TEST (ProgramRecord, NamesAreCutPaddedAndFiltered)
{
    struct Case { juce::String in; juce::String out; };
    const Case cases[] =
    {
        { "Twenty characters!!!", "Twenty character" },
        { "abc", "abc             " },
        { juce::String::charToString ((juce::juce_wchar) 233) + "x", " x              " },
        { juce::String::charToString ((juce::juce_wchar) 25) + "y", juce::String::charToString ((juce::juce_wchar) 25) + "y              " },
        { juce::String::charToString ((juce::juce_wchar) 19) + juce::String::charToString ((juce::juce_wchar) 159)
              + juce::String::charToString ((juce::juce_wchar) 160),
          " " + juce::String::charToString ((juce::juce_wchar) 159) + "              " },
    };

    for (const auto& c : cases)
    {
        DSI_Program program;
        program.setName (c.in);
        EXPECT_EQ (program.getName(), c.out) << c.in;

        Bank_Program bank ("t");
        bank.setProgramName (7, c.in);
        EXPECT_EQ (bank.getProgramName (7), c.out) << c.in;
    }

    EXPECT_EQ (DSI_Program::charCode ("A"), 65);
    EXPECT_EQ (DSI_Program::charCode (juce::String::charToString ((juce::juce_wchar) 300)), 32);
}

TEST (ProgramRecord, NewProgramIsTheDefaultNamedUntitled)
{
    DSI_Program program;
    EXPECT_EQ (program.getName(), "Untitled        ");
    EXPECT_EQ (program.getData().size(), 256);
    EXPECT_EQ (program.getCategory(), 0);

    // Apart from the name it is the embedded default program.
    DSI_Program plain;
    ASSERT_TRUE (plain.setImage (EmbeddedPrograms::defaultProgramDump()));
    for (int i = 0; i < 184; ++i)
        EXPECT_EQ (program.getData()[i], plain.getData()[i]) << i;
}

TEST (ProgramRecord, ReadingANameSkipsZeroBytes)
{
    Bank_Program bank ("t");
    ByteArray record;
    record.insertMultiple (0, 0, 256);
    record.set (184, 'H');
    record.set (186, 'i');
    bank.setProgram (0, record);
    EXPECT_EQ (bank.getProgramName (0), "Hi");
}

TEST (ProgramRecord, CollectProgramDumpsFindsFramedRunsOnly)
{
    const auto dumpA = programDump (0, 1, patternedRecord (1));
    const auto dumpB = programDump (1, 2, patternedRecord (2));

    ByteArray bytes { 1, 2, 3 };
    bytes.addArray (dumpA);
    bytes.addArray (ByteArray { 0xf0, 9, 9 });   // an F0 whose 300th byte is not F7
    bytes.addArray (dumpB);

    DSI_Program program;
    EXPECT_EQ (program.collectProgramDumps (bytes), 2);
    EXPECT_EQ (program.getDumpCount(), 2);
    ASSERT_EQ (program.getData().size(), 600);

    ByteArray expected (dumpA);
    expected.addArray (dumpB);
    EXPECT_EQ (program.getData(), expected);

    // A dump that starts fewer than 300 bytes before the end is not found.
    ByteArray truncated (dumpA.begin(), 299);
    EXPECT_EQ (program.collectProgramDumps (truncated), 0);
    EXPECT_TRUE (program.getData().isEmpty());
}

TEST (ProgramRecord, SysexImageFillsSlotsByPosition)
{
    struct Case { int dumps; int slotsReplaced; };

    for (const auto c : { Case { 3, 3 }, Case { 128, 128 }, Case { 130, 128 } })
    {
        Bank_Program bank ("t");
        bank.initialise();
        const auto untouched = bank.getProgram (127);

        ByteArray image;
        for (int i = 0; i < c.dumps; ++i)
            image.addArray (programDump (2, 127 - (i % 128), patternedRecord (i)));   // numbers inside are ignored

        bank.loadSysexImage (image);

        for (int slot = 0; slot < 128; ++slot)
        {
            if (slot < c.slotsReplaced)
                EXPECT_EQ (bank.getProgram (slot), patternedRecord (slot)) << c.dumps << " slot " << slot;
            else
                EXPECT_EQ (bank.getProgram (slot), untouched) << c.dumps << " slot " << slot;
        }
    }
}

TEST (ProgramRecord, BankAccessorsWorkOnTheSlotAndTheCurrentRecord)
{
    Bank_Program bank ("Program Bank");
    bank.initialise();
    EXPECT_EQ (bank.getCurrentName(), "Untitled        ");

    const auto record = patternedRecord (9);
    bank.setCurrent (record);
    const auto stored = bank.storeCurrentInto (5);

    EXPECT_EQ (stored.getSize(), 256u);
    EXPECT_EQ (ByteArray ((const juce::uint8*) stored.getData(), 256), record);
    EXPECT_EQ (bank.getProgram (5), record);
    EXPECT_EQ (bank.getProgramBlock (5), stored);
    EXPECT_EQ (bank.getCurrentBlock(), stored);
    EXPECT_EQ (bank.getCategory (5), record[117]);
    EXPECT_EQ (bank.getCurrentCategory(), record[117]);

    bank.setCategory (5, 24);
    EXPECT_EQ (bank.getCategory (5), 24);

    const auto dump = bank.makeEditBufferDump (5);
    DSI_Program check;
    ASSERT_TRUE (check.setImage (dump));
    EXPECT_EQ (check.getData(), bank.getProgram (5));

    // setCurrent pads a short source with zeros and cuts a long one.
    bank.setCurrent (ByteArray { 1, 2, 3 });
    EXPECT_EQ (bank.getCurrentData().size(), 256);
    EXPECT_EQ (bank.getCurrentData()[2], 3);
    EXPECT_EQ (bank.getCurrentData()[3], 0);
}

// The automation worker puts a host's value back into the edit buffer only
// where nobody wrote the byte since it read it. It compared the byte's value:
// a host that set the byte to another value and back in between found its
// newest store replaced by its older value, and read that back for a moment.
// A replace now fails after any write to the byte, the same value included.
TEST (ProgramRecord, AReplaceNoLongerTakesAByteWrittenAgainWithTheSameValue)
{
    struct Case
    {
        const char* between;
        std::function<void (Bank_Program&)> write;
        bool replaced;
    };

    const Case cases[] =
    {
        { "nothing",                             [] (Bank_Program&) {},                                     true },
        { "another byte",                        [] (Bank_Program& b) { b.setCurrentByte (21, 7); },        true },
        { "the name",                            [] (Bank_Program& b) { b.setCurrentName ("Other"); },      true },
        { "the same value",                      [] (Bank_Program& b) { b.setCurrentByte (20, 64); },       false },
        { "another value, then the same again",  [] (Bank_Program& b) { b.setCurrentByte (20, 0); b.setCurrentByte (20, 64); }, false },
        { "the whole record, same bytes",        [] (Bank_Program& b) { b.setCurrentBytes (b.copyCurrent().data(), 256); }, false },
        { "a slot of the same bytes copied in",  [] (Bank_Program& b) { b.setProgramBytes (3, b.copyCurrent().data(), 256);
                                                                        b.copySlotToCurrent (3); },                 false },
        { "a replace of its own",                [] (Bank_Program& b) { b.replaceCurrentByte (20, b.getCurrentByteWrite (20), 64); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.between);
        Bank_Program bank ("t");
        bank.initialise();
        bank.setCurrentByte (20, 64);

        const auto read = bank.getCurrentByteWrite (20);
        EXPECT_EQ (Bank_Program::byteOfWrite (read), 64);

        c.write (bank);
        EXPECT_EQ (bank.replaceCurrentByte (20, read, 9), c.replaced);
        EXPECT_EQ (bank.getCurrentByte (20), c.replaced ? 9 : 64);
    }
}

// Banks and the edit buffer never change size: writes outside a slot or
// outside a record are ignored, a slot write stops at the slot's last byte.
TEST (ProgramRecord, WritesStayInsideTheirSlot)
{
    Bank_Program bank ("t");
    bank.initialise();
    const auto slot0 = bank.getProgram (0);
    const auto slot2 = bank.getProgram (2);

    ByteArray longData;
    longData.insertMultiple (0, 0x55, 600);
    bank.setProgram (1, longData);
    EXPECT_EQ (bank.getProgram (1), ByteArray (longData.begin(), 256));
    EXPECT_EQ (bank.getProgram (2), slot2);
    EXPECT_EQ (bank.getProgram (0), slot0);

    for (int slot : { -1, 128, 100000 })
    {
        bank.setProgram (slot, longData);
        bank.setProgramName (slot, "x");
        bank.setCategory (slot, 3);
        EXPECT_TRUE (bank.getProgram (slot).isEmpty());
        EXPECT_EQ (bank.getProgramBlock (slot), juce::MemoryBlock (256, true));
        EXPECT_EQ (bank.getProgramName (slot), juce::String());
        EXPECT_EQ (bank.getCategory (slot), 0);
    }

    const auto current = bank.getCurrentData();
    bank.setCurrentByte (256, 9);
    bank.setCurrentByte (-1, 9);
    EXPECT_EQ (bank.getCurrentData(), current);
    EXPECT_EQ (bank.getCurrentByte (256), 0);

    // A short program write changes only the bytes it holds.
    bank.setProgram (3, ByteArray { 7, 7 });
    EXPECT_EQ (bank.getByte (3, 1), 7);
    EXPECT_EQ (bank.getByte (3, 2), slot0[2]);
}

TEST (ProgramRecord, FactoryAndDataImagesFillWholeBanks)
{
    Bank_Program bank ("t");

    for (int n = 0; n < 3; ++n)
    {
        bank.loadFactoryBank (n);
        const auto* image = EmbeddedPrograms::factoryImage() + 13 + n * 32768;
        EXPECT_EQ (std::memcmp (bank.getBankBlock().getData(), image, 32768), 0) << n;
    }

    // A data image (14-byte header) that ends inside bank B: bank B keeps what
    // the image holds and is zero beyond it; bank C is all zeros.
    juce::MemoryBlock image (14 + 32768 + 1000);
    for (size_t i = 0; i < image.getSize(); ++i)
        image[i] = (char) (i % 251);

    bank.loadFromDataImage (0, image);
    EXPECT_EQ (std::memcmp (bank.getBankBlock().getData(), (const char*) image.getData() + 14, 32768), 0);

    bank.loadFromDataImage (1, image);
    EXPECT_EQ (std::memcmp (bank.getBankBlock().getData(), (const char*) image.getData() + 14 + 32768, 1000), 0);
    EXPECT_EQ (bank.getByte (4, 0), 0);
    EXPECT_EQ (bank.getByte (127, 255), 0);

    bank.loadFactoryBank (2);
    bank.overlayDataImage (1, image);   // overlay keeps the factory bytes past the image's end
    EXPECT_EQ (std::memcmp (bank.getBankBlock().getData(), (const char*) image.getData() + 14 + 32768, 1000), 0);
    EXPECT_EQ (bank.getByte (127, 184), EmbeddedPrograms::factoryImage()[13 + 2 * 32768 + 127 * 256 + 184]);

    bank.loadFromDataImage (2, image);
    ByteArray zeros;
    zeros.insertMultiple (0, 0, 256);
    for (int slot : { 0, 64, 127 })
        EXPECT_EQ (bank.getProgram (slot), zeros) << slot;

    // Bank numbers outside 0-2 change nothing.
    const auto before = bank.getProgram (0);
    bank.loadFactoryBank (3);
    bank.loadFromDataImage (-1, image);
    EXPECT_EQ (bank.getProgram (0), before);
}

TEST (ProgramRecord, DataBlocksOfTheWrongSizeAreIgnored)
{
    DSI_Program program;
    juce::MemoryBlock wrongSize (100, true);
    const auto before = program.getDataBlock();
    program.setDataBlock (wrongSize);
    EXPECT_EQ (program.getDataBlock(), before);

    juce::MemoryBlock record (256, true);
    record[117] = 12;
    program.setDataBlock (record);
    EXPECT_EQ (program.getCategory(), 12);

    program.setData (ByteArray { 1, 2 });
    EXPECT_EQ (program.getCategory(), 0);
    EXPECT_EQ (program.getDataBlock().getSize(), 256u);
}
