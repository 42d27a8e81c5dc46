#include <gtest/gtest.h>
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "library/SharedLibraryFile.h"
#include "support/TestHome.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace library_test;

namespace
{
    // Records named by one letter each: "PQX" is the records P, Q and X.
    juce::MemoryBlock records (const juce::String& letters)
    {
        juce::MemoryBlock block;

        for (auto letter : letters)
        {
            const auto record = makeRecord (juce::String::charToString (letter), 0, (int) letter);
            block.append (record.getData(), record.getSize());
        }

        return block;
    }

    // The letters of records made by records().
    juce::String letters (const juce::MemoryBlock& block)
    {
        juce::String text;

        for (size_t i = 0; i + 256 <= block.getSize(); i += 256)
            text += juce::String::charToString ((juce::juce_wchar) static_cast<const char*> (block.getData())[i + 184]);

        return text;
    }

    juce::MemoryBlock imageOf (const juce::MemoryBlock& block)
    {
        return LibraryFile::buildImage (block.getData(), (int) (block.getSize() / 256));
    }

    juce::MemoryBlock readAll (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    // The records of a whole library file; "not whole" when it is not one.
    juce::String lettersOfFile (const juce::File& file)
    {
        if (! isWholeLibraryFile (file))
            return "not whole";

        const auto image = readAll (file);
        return letters (juce::MemoryBlock (static_cast<const char*> (image.getData()) + 13, image.getSize() - 26));
    }
}

//==============================================================================
TEST (SharedLibraryFile, MergeKeepsWhatOtherWritersDidAndAppliesThisWritersChanges)
{
    struct Case { const char* what; const char* file; const char* base; const char* library; const char* expected; };
    const Case cases[] = {
        { "nobody else wrote: the library as the page has it", "PQR",  "PQR", "RQP",  "RQP" },
        { "no record in the file: the library as it stands",  "",     "PQ",  "PQX",  "PQX" },
        { "another added: the file's records, then ours",     "PQY",  "PQ",  "PQX",  "PQYX" },
        { "another removed: it stays removed",                "Q",    "PQ",  "PQX",  "QX" },
        { "another removed, this one added it again",         "Q",    "PQ",  "PQXP", "QXP" },
        { "this one removed, another added",                  "PQY",  "PQ",  "Q",    "QY" },
        { "both removed the same record",                     "QY",   "PQ",  "Q",    "QY" },
        { "one of two equal copies removed here",             "PPQY", "PPQ", "PQ",   "PQY" },
        { "another added a copy of one removed here",         "PQP",  "PQ",  "Q",    "QP" },
        { "both added the same record: two copies",           "PQX",  "PQ",  "PQX",  "PQXX" },
        { "renamed here (new bytes): moves behind the file's", "PQRY", "PQR", "PZR",  "PRYZ" },
        { "the middle replaced here, another added",          "PQRSY", "PQRS", "PXS", "PSYX" },
        { "two of three removed here, equal ones among them", "PXPY", "PXP", "P",    "PY" },
        { "cleared here while another added",                 "PQY",  "PQ",  "",     "Y" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (letters (SharedLibraryFile::merge (records (c.file), records (c.base), records (c.library))),
                   juce::String (c.expected)) << c.what;
}

// The merge pairs the page's records with the base's by walking both, which
// is quick for the usual edits; whatever the edits, the result is the rule's,
// here counted plainly for libraries of a few kinds of records, with copies.
TEST (SharedLibraryFile, MergeFollowsTheRuleWhateverBothWritersDid)
{
    juce::Random random (2211);
    const auto pick = [&] { return (juce::juce_wchar) ('P' + random.nextInt (6)); };

    // Removes, renames (a new letter in place), appends, or reorders.
    const auto edit = [&] (juce::String text)
    {
        for (int n = random.nextInt (4); --n >= 0;)
        {
            const int kind = random.nextInt (4), at = text.isEmpty() ? 0 : random.nextInt (text.length());

            if (kind == 0 && text.isNotEmpty())
                text = text.substring (0, at) + text.substring (at + 1);
            else if (kind == 1 && text.isNotEmpty())
                text = text.substring (0, at) + juce::String::charToString (pick()) + text.substring (at + 1);
            else if (kind == 2)
                text += juce::String::charToString (pick());
            else if (text.length() > 1)
                text = text.substring (at) + text.substring (0, at);
        }

        return text;
    };

    const auto rule = [] (const juce::String& file, const juce::String& base, const juce::String& library)
    {
        if (file.isEmpty() || file == base)
            return library;

        std::map<juce::juce_wchar, int> removed;
        juce::String added, result;

        for (auto c : base)
            ++removed[c];

        for (auto c : library)
            if (removed[c] > 0)
                --removed[c];
            else
                added += juce::String::charToString (c);

        for (auto c : file)
            if (removed[c] > 0)
                --removed[c];
            else
                result += juce::String::charToString (c);

        return result + added;
    };

    for (int round = 0; round < 400; ++round)
    {
        juce::String base;

        for (int n = random.nextInt (9); --n >= 0;)
            base += juce::String::charToString (pick());

        const auto file = random.nextInt (5) == 0 ? base : edit (base);
        const auto library = edit (base);

        EXPECT_EQ (letters (SharedLibraryFile::merge (records (file), records (base), records (library))),
                   rule (file, base, library)) << "file " << file << ", base " << base << ", library " << library;
    }
}

TEST (SharedLibraryFile, AnEmptyResultIsNeverWrittenAndTheFileKeepsItsRecords)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();

    struct Case { const char* what; const char* onDisk; const char* base; const char* library; bool written; const char* after; };
    const Case cases[] = {
        { "an empty library, another's records in the file", "PQY", "PQ", "",    false, "PQY" },
        { "both removed everything there was",              "Q",   "PQ", "P",   false, "Q" },
        { "no file yet",                                    "",    "",   "PX",  true,  "PX" },
        { "the page's records after another's",             "PQY", "PQ", "PQX", true,  "PQYX" },
    };

    for (const auto& c : cases)
    {
        file.deleteFile();

        if (juce::String (c.onDisk).isNotEmpty())
            writeFile (file, imageOf (records (c.onDisk)));

        // A page that read the file when it held the base.
        SharedLibraryFile shared (file);
        shared.wroteAs (records (c.base));
        EXPECT_EQ (shared.write (records (c.library)), c.written) << c.what;
        EXPECT_EQ (lettersOfFile (file), juce::String (c.after)) << c.what;

        // A write makes what it wrote the base; no write leaves the base alone.
        EXPECT_EQ (letters (shared.getBase()), juce::String (c.written ? c.after : c.base)) << c.what;
    }

    // A folder where the file should be is never replaced.
    file.deleteFile();
    file.createDirectory();
    SharedLibraryFile shared (file);
    EXPECT_FALSE (shared.write (records ("P")));
    EXPECT_TRUE (file.isDirectory());
}

TEST (SharedLibraryFile, AFileThatCannotBeReadIsNotReplaced)
{
    // A folder that anybody may write to, so that only reading fails; under
    // /tmp, which anybody may pass through (HOME's own folder is private).
    std::string pattern = "/tmp/vantorel-unreadable-XXXXXX";
    ASSERT_NE (mkdtemp (pattern.data()), nullptr);
    const juce::File folder (pattern);
    const auto file = writeFile (folder.getChildFile ("shared.m_l"), imageOf (records ("PQY")));
    const auto path = file.getFullPathName();

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (chmod (path.toRawUTF8(), 0), 0);

    // As root, whom modes do not stop, the test acts as "nobody" meanwhile.
    const bool droppedRoot = geteuid() == 0 && seteuid (65534) == 0;
    bool wrote = true;

    if (geteuid() != 0)
    {
        SharedLibraryFile shared (file);
        shared.wroteAs (records ("PQ"));
        wrote = shared.write (records ("PQX"));
    }

    if (droppedRoot)
        (void) ! seteuid (0);

    const bool tested = geteuid() != 0 || droppedRoot;
    chmod (path.toRawUTF8(), 0644);
    const auto after = lettersOfFile (file);
    folder.deleteRecursively();
    testing_support::removeLibraryLockFile (file);

    if (! tested)
        GTEST_SKIP() << "cannot make a file unreadable here";

    EXPECT_FALSE (wrote);
    EXPECT_EQ (after, "PQY");
}

TEST (SharedLibraryFile, ReadTakesTheFilesRecordsAsTheBase)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();
    SharedLibraryFile shared (file);
    juce::MemoryBlock read;

    EXPECT_FALSE (shared.read (read));   // no file
    EXPECT_EQ (read.getSize(), 0u);

    // A tail cut short: the whole records only.
    auto image = imageOf (records ("PQ"));
    image.setSize (image.getSize() - 10);
    writeFile (file, image);
    EXPECT_TRUE (shared.read (read));
    EXPECT_EQ (letters (read), "PQ");
    EXPECT_EQ (shared.getBase(), read);

    writeFile (file, juce::MemoryBlock (LibraryFile::headMarker, 13));
    EXPECT_TRUE (shared.read (read));
    EXPECT_EQ (read.getSize(), 0u);
    EXPECT_EQ (shared.getBase().getSize(), 0u);
}

//==============================================================================
namespace
{
    juce::File writerProgram()   { return juce::File (VANTOREL_LIBRARY_WRITER); }

    juce::StringArray expectedNames (const juce::StringArray& first, const juce::StringArray& tags, int rounds)
    {
        juce::StringArray names (first);

        for (const auto& tag : tags)
            for (int round = 0; round < rounds; ++round)
                names.add (tag + " " + juce::String (round));

        return names;
    }
}

// Three other processes (hosts with the librarian open and closed again and
// again) and the file they share: every record any of them added is there
// once, and the file is whole whenever anybody looks.
TEST (LibraryWriters, WritersInSeveralProcessesNeverLoseEachOthersRecords)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();
    writeFile (file, imageOf (joinRecords ({ makeRecord ("First", 1, 1), makeRecord ("Second", 2, 2) })));

    constexpr int rounds = 40;
    const juce::StringArray tags { "Alpha", "Bravo", "Charlie" };
    juce::OwnedArray<juce::ChildProcess> writers;

    for (const auto& tag : tags)
    {
        auto* writer = writers.add (new juce::ChildProcess());
        ASSERT_TRUE (writer->start (juce::StringArray { writerProgram().getFullPathName(), "add", tag, juce::String (rounds) },
                                    juce::ChildProcess::wantStdErr));
    }

    int looks = 0, broken = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (std::any_of (writers.begin(), writers.end(), [] (auto* w) { return w->isRunning(); })
            && juce::Time::getMillisecondCounter() < deadline)
    {
        ++looks;
        broken += isWholeLibraryFile (file) ? 0 : 1;
    }

    for (int i = 0; i < writers.size(); ++i)
    {
        ASSERT_TRUE (writers[i]->waitForProcessToFinish (5000)) << tags[i];
        EXPECT_EQ (writers[i]->getExitCode(), 0u) << tags[i] << ": " << writers[i]->readAllProcessOutput();
    }

    EXPECT_EQ (broken, 0) << "of " << looks << " looks";
    EXPECT_TRUE (isWholeLibraryFile (file));

    auto names = namesInLibraryFile (file);
    EXPECT_EQ (names.size(), 2 + 3 * rounds);
    EXPECT_EQ (names[0], "First");   // the file's records keep their place
    EXPECT_EQ (names[1], "Second");
    names.sort (false);
    auto expected = expectedNames ({ "First", "Second" }, tags, rounds);
    expected.sort (false);
    EXPECT_EQ (names.joinIntoString (" | "), expected.joinIntoString (" | "));
}

// The same on threads of one process, which share one system lock.
TEST (LibraryWriters, WritersOnThreadsOfOneProcessNeverLoseEachOthersRecords)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();
    constexpr int rounds = 30;
    const juce::StringArray tags { "Left", "Right" };
    std::vector<std::thread> writers;
    std::atomic<int> failures { 0 };

    for (const auto& tag : tags)
    {
        writers.emplace_back ([&, tag]
        {
            for (int round = 0; round < rounds; ++round)
            {
                SharedLibraryFile shared (file);
                juce::MemoryBlock library;
                shared.read (library);
                const auto record = writerRecord (tag, round);
                library.append (record.getData(), record.getSize());

                if (! shared.write (library))
                    ++failures;
            }
        });
    }

    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (failures.load(), 0);
    auto names = namesInLibraryFile (file);
    names.sort (false);
    auto expected = expectedNames ({}, tags, rounds);
    expected.sort (false);
    EXPECT_EQ (names.joinIntoString (" | "), expected.joinIntoString (" | "));
}

// While one process holds the lock, another process neither reads nor
// writes the library; then it goes on from what the holder left.
TEST (LibraryWriters, OthersWaitWhileOneProcessHoldsTheLock)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();
    writeFile (file, imageOf (joinRecords ({ makeRecord ("First", 1, 1) })));

    juce::ChildProcess writer;

    {
        const SharedLibraryFile::Lock lock (file);
        ASSERT_TRUE (lock.isHeld());

        ASSERT_TRUE (writer.start (juce::StringArray { writerProgram().getFullPathName(), "add", "Waiting", "1" },
                                   juce::ChildProcess::wantStdErr));
        juce::Thread::sleep (600);
        EXPECT_TRUE (writer.isRunning());
        EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), "First");

        // The holder writes meanwhile, as a closing page does.
        writeFile (file, imageOf (joinRecords ({ makeRecord ("First", 1, 1), makeRecord ("Holder", 3, 3) })));
    }

    ASSERT_TRUE (writer.waitForProcessToFinish (10000));
    EXPECT_EQ (writer.getExitCode(), 0u) << writer.readAllProcessOutput();
    EXPECT_EQ (namesInLibraryFile (file).joinIntoString (" | "), "First | Holder | Waiting 0");
}

// A process that ends while it holds the lock (a host that crashes while the
// library is written) does not keep the others out.
TEST (LibraryWriters, AProcessThatDiesHoldingTheLockDoesNotKeepOthersOut)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();

    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { writerProgram().getFullPathName(), "hold" }));

    // (The read waits until it has all the bytes it asks for, or the end.)
    char said[6] = {};
    holder.readProcessOutput (said, 5);
    ASSERT_EQ (juce::String (said), "held\n");

    {
        const SharedLibraryFile::Lock lock (file, 200);
        EXPECT_FALSE (lock.isHeld());   // the other process has it
    }

    ASSERT_TRUE (holder.kill());
    ASSERT_TRUE (holder.waitForProcessToFinish (5000));

    const auto start = juce::Time::getMillisecondCounter();
    const SharedLibraryFile::Lock lock (file, 3000);
    EXPECT_TRUE (lock.isHeld());
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}
