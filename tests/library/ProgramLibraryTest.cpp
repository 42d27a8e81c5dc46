/*
 * Tests the program library and its file format: a 13-byte head, whole 256-byte records and a
 * 13-byte tail. QelFile reads records into a staging block first, and a commit moves them into the
 * library; commitStaging(true) appends. LibraryFile reads a file by skipping the head and taking
 * every whole record after it, without checking the markers. Further tests cover the 16-byte names
 * inside records, filtering by category, a save into an unwritable folder, and where the default
 * library lives.
 */
#include <gtest/gtest.h>
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "library/QelFile.h"
#include "support/TestHome.h"
#include "synth/Bank_Program.h"

using namespace library_test;

namespace
{
    // Reads count raw bytes, starting at start, as text for comparing the markers.
    juce::String bytesAsText (const juce::MemoryBlock& block, size_t start, size_t count)
    {
        return juce::String (static_cast<const char*> (block.getData()) + start, count);
    }
}

TEST (LibraryFile, ThreeRecordsAre794BytesBetweenHeadAndTail)
{
    const auto records = joinRecords ({ makeRecord ("Alpha", 1, 1), makeRecord ("Beta", 2, 2), makeRecord ("Gamma", 3, 3) });

    QelFile list;
    // Records reach the library through staging: the block is staged from offset 0 and then
    // committed.
    list.fillStagingFromBlock (records, 0);
    list.commitStaging (false);
    ASSERT_EQ (list.getNumRecords(), 3);

    const auto image = list.buildLibraryImage();
    // 13 head bytes + 3 * 256 record bytes + 13 tail bytes = 794, and the tail starts at 13 + 768
    // = 781.
    ASSERT_EQ (image.getSize(), 794u);
    EXPECT_EQ (bytesAsText (image, 0, 13), "Mopho  Libr >");
    EXPECT_EQ (bytesAsText (image, 781, 13), "< Mopho  Libr");
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (image.getData()) + 13, 768), records);

    const auto file = testing_support::freshSettingsFolder().getChildFile ("three.m_l");
    ASSERT_TRUE (list.saveLibraryTo (file));

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The file on disk matches the built image byte for byte.
    EXPECT_EQ (written, image);

    // Read back, the same three records.
    EXPECT_EQ (LibraryFile::recordsOf (written), records);
}

TEST (LibraryFile, AnEmptyLibraryIsNeverWritten)
{
    // The old file holds the head and one record but no tail, 13 + 256 = 269 bytes.
    const auto file = writeFile (testing_support::freshSettingsFolder().getChildFile ("old.m_l"),
                                 joinRecords ({ makeRecord ("Kept", 4, 9) }, headOf (LibraryFile::headMarker)));
    const auto before = file.getLastModificationTime();

    QelFile list;
    EXPECT_TRUE (list.buildLibraryImage().isEmpty());
    // With no records nothing is built, and the save returns false, so the file keeps its size and
    // modification time.
    EXPECT_FALSE (list.saveLibraryTo (file));
    EXPECT_EQ (file.getSize(), 269);
    EXPECT_EQ (file.getLastModificationTime(), before);
}

// A file is read by skipping 13 bytes and taking every whole record after them;
// the markers are never compared.
TEST (LibraryFile, ReaderTakesWholeRecordsAfterTheHeadWhateverTheMarkers)
{
    struct Case { int size; int records; };
    // A size holds (size - 13) / 256 whole records, and none below 13. For example, 268 gives 255
    // / 256 = 0, 269 gives 1, and 13 + 512 + 255 gives 2, with the partial record dropped.
    const Case cases[] = { { 0, 0 }, { 5, 0 }, { 12, 0 }, { 13, 0 }, { 268, 0 }, { 269, 1 },
                           { 26 + 256, 1 }, { 26 + 256 * 3, 3 }, { 13 + 256 * 2 + 255, 2 } };

    const auto source = numberedRecords (4);

    for (const auto& c : cases)
    {
        juce::MemoryBlock image (headOf (LibraryFile::headMarker));
        image.append (source.getData(), source.getSize());
        // The image is the head plus four records, cut to the size of the case.
        image.setSize ((size_t) c.size);

        EXPECT_EQ (LibraryFile::recordsFrom ((size_t) c.size, 13), c.records) << c.size;

        // The default library as it is loaded, and a library file as it is imported.
        const auto loaded = LibraryFile::recordsOf (image);
        EXPECT_EQ (loaded.getSize(), (size_t) c.records * 256) << c.size;

        QelFile imported;
        // Offset 13 skips the head, as an import does.
        imported.fillStagingFromBlock (image, 13);
        EXPECT_EQ (imported.getNumStaged(), c.records) << c.size;

        // Whole records come through unchanged and in order.
        if (c.records > 0)
            EXPECT_EQ (0, memcmp (loaded.getData(), source.getData(), (size_t) c.records * 256)) << c.size;
    }

    // A wrong head makes no difference: its bytes are skipped all the same.
    const auto foreign = joinRecords ({ makeRecord ("Foreign", 7, 5) }, headOf ("NOT A LIBRARY"));
    QelFile list;
    list.replaceLibrary (LibraryFile::recordsOf (foreign));
    EXPECT_EQ (list.getNumRecords(), 1);
    // Names read back as 16 characters padded with spaces.
    EXPECT_EQ (list.recordName (0), "Foreign         ");
}

TEST (LibraryFile, DuplicatesAreDroppedOnImportButKeptOnLoadAndOnAppend)
{
    const auto twin = makeRecord ("Twin", 5, 1);
    const auto other = makeRecord ("Other", 6, 2);
    const auto image = joinRecords ({ twin, other, twin }, headOf (LibraryFile::headMarker));

    QelFile imported;
    // Import drops a record equal to one already staged and keeps the first copy.
    imported.fillStagingFromBlock (image, 13);
    ASSERT_EQ (imported.getNumStaged(), 2);
    EXPECT_EQ (imported.getStagingData(), joinRecords ({ twin, other }));   // the first of equal records stays

    // Loading takes every record, duplicates included.
    EXPECT_EQ (LibraryFile::recordsOf (image), joinRecords ({ twin, other, twin }));

    // Staged records are not compared with the library: appending adds a second copy.
    imported.commitStaging (false);
    imported.fillStagingFromBlock (joinRecords ({ other }), 0);
    // Staging now holds only "Other", so appending adds a second copy of it.
    imported.commitStaging (true);
    EXPECT_EQ (imported.getNumRecords(), 3);
    EXPECT_EQ (imported.getLibraryData(), joinRecords ({ twin, other, other }));
    EXPECT_TRUE (imported.containsRecord (other));
    // Records are compared whole: a record that differs only in its third value is not found.
    EXPECT_FALSE (imported.containsRecord (makeRecord ("Other", 6, 3)));
}

TEST (LibraryFile, StagingIsKeptAfterACommitAndEmptyStagingCommitsNothing)
{
    QelFile list;
    list.fillStagingFromBlock (numberedRecords (3), 0);
    list.commitStaging (false);
    // A commit leaves the staged records in place.
    EXPECT_EQ (list.getNumStaged(), 3);

    list.clearStaging();
    list.commitStaging (false);   // nothing staged: the library stays
    EXPECT_EQ (list.getNumRecords(), 3);

    // Three records take 768 bytes; from offset 700 only 68 remain, less than one record, so
    // nothing is staged.
    list.fillStagingFromBlock (numberedRecords (3), 700);   // past the end: nothing
    EXPECT_EQ (list.getNumStaged(), 0);
    // A negative offset also stages nothing.
    list.fillStagingFromBlock (numberedRecords (3), -5);
    EXPECT_EQ (list.getNumStaged(), 0);
}

TEST (LibraryFile, BankStagingReadsAtMostTheBanksProgramsAndNeverEmptyRecords)
{
    Bank_Program bank ("Program Bank B");
    bank.loadFactoryBank (1);

    QelFile list;
    list.fillStagingFromBank (bank, 3);
    EXPECT_EQ (list.getNumStaged(), 3);

    // Asking for more programs than the bank holds stages at most 128, and the loop below checks
    // that no staged record is all zero bytes.
    list.fillStagingFromBank (bank, 500);
    EXPECT_LE (list.getNumStaged(), 128);

    const auto* staged = static_cast<const juce::uint8*> (list.getStagingData().getData());
    const juce::uint8 zeros[256] = {};

    for (int i = 0; i < list.getNumStaged(); ++i)
        EXPECT_NE (0, memcmp (staged + i * 256, zeros, 256)) << i;
}

TEST (LibraryNames, ReadingShowsPrintableBytesAndAnAForTheRest)
{
    QelFile list;
    list.fillStagingFromBlock (joinRecords ({ makeRecord ("x", 0, 1) }), 0);
    list.commitStaging (false);

    // Writes straight into the library's record bytes to set a raw name.
    auto* record = const_cast<juce::uint8*> (list.recordData (0));

    // The name occupies bytes 184 to 199; each zero byte reads as 'A'.
    for (int i = 184; i < 200; ++i)
        record[i] = 0;

    EXPECT_EQ (list.recordName (0), "AAAAAAAAAAAAAAAA");

    const juce::uint8 name[16] = { 'S', 0xc4, 'x', 31, 32, 127, 128, 'z', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' };
    memcpy (record + 184, name, 16);
    // Reading keeps bytes 32 to 127 and shows every other byte as 'A': 0xc4, 31 and 128 become
    // 'A', while 32 and 127 stay.
    EXPECT_EQ (list.recordName (0), juce::String ("SAxA ") + juce::String::charToString (127) + "Az        ");
    // A record index past the end gives an empty name.
    EXPECT_EQ (list.recordName (5), juce::String());
}

TEST (LibraryNames, WritingCutsPadsAndKeepsCodes20To159)
{
    QelFile list;
    list.fillStagingFromBlock (joinRecords ({ makeRecord ("x", 0, 1) }), 0);
    list.commitStaging (false);
    // The pointer is taken once and read after every rename, so setRecordName must write into
    // these same record bytes.
    const auto* record = list.recordData (0);

    struct Case { juce::String name; std::vector<int> bytes; };
    const Case cases[] = {
        { juce::String::charToString (0xc4) + "BC", { 32, 66, 67 } },                 // A-umlaut (196) is a blank
        { "ABCDEFGHIJKLMNOPQRST", { 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80 } },
        { juce::String::charToString (25) + juce::String::charToString (19) + juce::String::charToString (159)
              + juce::String::charToString (160), { 25, 32, 159, 32 } },
    };

    for (const auto& c : cases)
    {
        // Names are cut to 16 bytes and padded with spaces, and characters outside 20 to 159
        // become spaces: 19 and 160 turn into 32, 25 and 159 stay, and 0xc4 (196) becomes a space
        // too.
        list.setRecordName (0, c.name);

        for (int i = 0; i < 16; ++i)
        {
            const int expected = i < (int) c.bytes.size() ? c.bytes[(size_t) i] : 32;
            EXPECT_EQ (record[184 + i], expected) << c.name << " at " << i;
        }
    }

    list.setRecordCategory (0, 12);
    EXPECT_EQ (list.recordCategory (0), 12);
    // Name and category writes at out-of-range indices are ignored and add no records.
    list.setRecordName (3, "nowhere");   // no such record: nothing happens
    list.setRecordCategory (-1, 4);
    EXPECT_EQ (list.getNumRecords(), 1);
}

TEST (LibraryFilter, RowsOfOneCategoryKeepLibraryOrderAndCountsCoverEveryRecord)
{
    QelFile list;
    list.fillStagingFromBlock (joinRecords ({ makeRecord ("a", 1, 1), makeRecord ("b", 3, 2), makeRecord ("c", 3, 3),
                                             makeRecord ("d", 200, 4), makeRecord ("e", 3, 5) }), 0);
    list.commitStaging (false);

    // Filtering on category 3 lists records 1, 2 and 4, in library order.
    list.setFilterCategory (3);
    list.refresh (1);
    ASSERT_EQ (list.getNumRows(), 3);
    EXPECT_EQ (list.getRowRecord (0), 1);
    EXPECT_EQ (list.getRowRecord (1), 2);
    EXPECT_EQ (list.getRowRecord (2), 4);

    // The counts cover every record regardless of the filter, including category 200.
    EXPECT_EQ (list.getCategoryCount (3), 3);
    EXPECT_EQ (list.getCategoryCount (1), 1);
    EXPECT_EQ (list.getCategoryCount (200), 1);   // the counters grow for large category bytes
    EXPECT_EQ (list.getCategoryCount (0), 0);

    // Removing keeps the filter; clearing drops it.
    list.selectRow (1);
    EXPECT_EQ (list.getSelectedRecord(), 2);
    // Removing the selected record keeps the filter on; two category-3 rows remain and the
    // selection is cleared.
    list.removeSelected();
    EXPECT_EQ (list.getFilterOn(), 1);
    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getSelectedRow(), -1);

    // Clearing empties the library and turns the filter off, but keeps the filter's category.
    list.clearLibrary();
    EXPECT_EQ (list.getFilterOn(), 0);
    EXPECT_EQ (list.getFilterCategory(), 3);   // kept for the next time the filter goes on
    EXPECT_EQ (list.getNumRows(), 0);
}

TEST (LibraryFile, FailedSaveKeepsTheOldFile)
{
    const auto folder = testing_support::freshSettingsFolder().getChildFile ("locked");
    const auto oldImage = juce::MemoryBlock (joinRecords ({ makeRecord ("Old", 1, 1) }, headOf (LibraryFile::headMarker)));
    const auto file = writeFile (folder.getChildFile ("keep.m_l"), oldImage);

    QelFile list;
    list.fillStagingFromBlock (numberedRecords (5), 0);
    list.commitStaging (false);

    bool saved = true;

    {
        // The folder is unwritable only inside this block, and the test is skipped where that
        // cannot be arranged.
        UnwritableFolder locked (folder);

        if (! locked.usable())
            GTEST_SKIP() << "cannot make a folder unwritable here";

        saved = list.saveLibraryTo (file);
    }

    EXPECT_FALSE (saved);

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, oldImage);
    // The failed save leaves no extra file beside the old one.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);

    // Writable again: the same save replaces the file.
    EXPECT_TRUE (list.saveLibraryTo (file));
    // Once the folder is writable again, the save succeeds: 13 + 13 + 5 * 256 = 1306 bytes.
    EXPECT_EQ (file.getSize(), 26 + 5 * 256);
}

TEST (LibraryFile, DefaultLibraryLiesInTheSettingsFolder)
{
    // The default library is a fixed file name inside the settings folder.
    const auto file = LibraryFile::defaultLibraryFile();
    EXPECT_EQ (file.getFileName(), "vurLib.m_l");
    EXPECT_EQ (file.getParentDirectory(), FileMan::settingsFolder());
}
