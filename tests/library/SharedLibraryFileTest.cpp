#include <gtest/gtest.h>
#include "library/LibraryTestSupport.h"
#include "library/ProgramLibrary.h"
#include "library/SharedLibraryFile.h"
#include "support/TestHome.h"
#include "support/TestSeed.h"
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

    // A page that read the file when it held base (no file for an empty one).
    void readWhenItHeld (SharedLibraryFile& shared, const juce::String& base)
    {
        shared.getFile().deleteFile();

        if (base.isNotEmpty())
            writeFile (shared.getFile(), imageOf (records (base)));

        juce::MemoryBlock read;
        shared.read (read);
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

namespace
{
    // A merge over letters (one letter, one record) and what it must give.
    struct MergeCase { const char* what; const char* file; const char* base; const char* library; const char* expected; };

    void expectMerges (std::initializer_list<MergeCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (letters (SharedLibraryFile::merge (records (c.file), records (c.base), records (c.library))),
                       juce::String (c.expected)) << c.what;
    }
}

//==============================================================================
TEST (SharedLibraryFile, MergeKeepsWhatOtherWritersDidAndAppliesThisWritersChanges)
{
    expectMerges ({
        { "nobody else wrote: the library as the page has it", "PQR",  "PQR", "RQP",  "RQP" },
        { "no record in the file: the library as it stands",  "",     "PQ",  "PQX",  "PQX" },
        { "another added: the file's records, then ours",     "PQY",  "PQ",  "PQX",  "PQYX" },
        { "another removed: it stays removed",                "Q",    "PQ",  "PQX",  "QX" },
        { "another removed, this one added it again",         "Q",    "PQ",  "PQXP", "QXP" },
        { "this one removed, another added",                  "PQY",  "PQ",  "Q",    "QY" },
        { "both removed the same record",                     "QY",   "PQ",  "Q",    "QY" },
        { "one of two equal copies removed here",             "PPQY", "PPQ", "PQ",   "PQY" },
        { "another added a copy of one removed here",         "PQP",  "PQ",  "Q",    "QP" },
        { "renamed here (new bytes): moves behind the file's", "PQRY", "PQR", "PZR",  "PRYZ" },
        { "the middle replaced here, another added",          "PQRSY", "PQRS", "PXS", "PSYX" },
        { "two of three removed here, equal ones among them", "PXPY", "PXP", "P",    "PY" },
        { "cleared here while another added",                 "PQY",  "PQ",  "",     "Y" },
    });
}

// The fault: a change that both writers made (the same program added, a
// record renamed to the same name) was made twice: the file ended with two
// copies, a state that ADD CURRENT refuses to make in one instance. A copy
// the file already holds beyond the base stands for one this writer added.
// Appending a copy by hand still adds one.
TEST (SharedLibraryFile, AChangeBothWritersMadeIsNoLongerMadeTwice)
{
    expectMerges ({
        { "both added the same record",                       "PQX",  "PQ",  "PQX",  "PQX" },
        { "both renamed Q the same way",                      "PZ",   "PQ",  "PZ",   "PZ" },
        { "both added it, this one something else too",      "PQX",  "PQ",  "PXQY", "PQXY" },
        { "this one added two copies, another one",           "PQX",  "PQ",  "PQXX", "PQXX" },
        { "another added two copies, this one one",           "PQXX", "PQ",  "PQX",  "PQXX" },
        { "another removed a copy, this one added one",       "P",    "PX",  "PXX",  "PX" },
        { "a copy appended by hand, nobody else wrote",       "PQ",   "PQ",  "PQP",  "PQP" },
        { "a copy appended by hand, another added",           "PQY",  "PQ",  "PQP",  "PQYP" },
    });
}

// Whatever both writers did (removes, renames in place, appends, new orders,
// equal records among them), the merge gives what the rule of
// SharedLibraryFile::merge gives, computed here plainly over letters (one
// letter, one record): in short libraries of few letters, then in long ones
// of many, where the merge counts only the records its walk leaves unpaired
// (a few edits, runs removed in one place) or every record (a new order).
// VANTOREL_TEST_SEED sets the seed.
TEST (SharedLibraryFile, MergeFollowsTheRuleWhateverBothWritersDid)
{
    const auto seed = testing_support::testSeed (2211);
    juce::Random random (seed);

    struct Writers
    {
        char first;     // the letters (records) first, first + 1 ...
        int letters;    // ... how many
        int maxBase;    // the base holds up to maxBase - 1 of them
        int maxEdits;   // each writer makes up to maxEdits - 1 edits
        int kinds;      // 4: remove, rename, append, new order; 5: also remove a run
        int rounds;
    };

    const Writers writers[] = {
        { 'P', 6,  9,   4, 4, 2000 },
        { 'A', 60, 300, 9, 5, 150 },
    };

    // The file's letters in order, but for the first (base - library) copies
    // of a letter the writer removed; then the library's letters in order
    // whose copy number (1 for the first of its letter) exceeds both the
    // base's count of it and the file's. A file holding nothing or exactly
    // the base gives the library as it stands.
    const auto rule = [] (const juce::String& file, const juce::String& base, const juce::String& library)
    {
        if (file.isEmpty() || file == base)
            return library;

        const auto count = [] (const juce::String& text, juce::juce_wchar letter)
        {
            int n = 0;

            for (auto c : text)
                n += c == letter ? 1 : 0;

            return n;
        };

        std::map<juce::juce_wchar, int> seen;
        juce::String result;

        for (auto c : file)
            if (++seen[c] > count (base, c) - count (library, c))
                result += juce::String::charToString (c);

        seen.clear();

        for (auto c : library)
            if (++seen[c] > std::max (count (base, c), count (file, c)))
                result += juce::String::charToString (c);

        return result;
    };

    for (const auto& w : writers)
    {
        const auto pick = [&] { return (juce::juce_wchar) (w.first + random.nextInt (w.letters)); };

        const auto edit = [&] (juce::String text)
        {
            for (int n = random.nextInt (w.maxEdits); --n >= 0;)
            {
                const int kind = random.nextInt (w.kinds), at = text.isEmpty() ? 0 : random.nextInt (text.length());

                if (kind == 0 && text.isNotEmpty())
                    text = text.substring (0, at) + text.substring (at + 1);
                else if (kind == 1 && text.isNotEmpty())
                    text = text.substring (0, at) + juce::String::charToString (pick()) + text.substring (at + 1);
                else if (kind == 2)
                    text += juce::String::charToString (pick());
                else if (kind == 3 && text.length() > 1)
                    text = text.substring (at) + text.substring (0, at);
                else if (kind == 4)
                    text = text.substring (0, at) + text.substring (at + 1 + random.nextInt (24));
            }

            return text;
        };

        for (int round = 0; round < w.rounds; ++round)
        {
            juce::String base;

            for (int n = random.nextInt (w.maxBase); --n >= 0;)
                base += juce::String::charToString (pick());

            const auto file = random.nextInt (5) == 0 ? base : edit (base);
            const auto library = edit (base);
            const auto merged = letters (SharedLibraryFile::merge (records (file), records (base), records (library)));
            const auto expected = rule (file, base, library);

            if (merged != expected)
            {
                ADD_FAILURE() << "seed " << seed << " (VANTOREL_TEST_SEED), " << w.letters << " letters, round " << round
                              << ": file " << file << ", base " << base << ", library " << library
                              << " gave " << merged << ", not " << expected;
                return;
            }
        }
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
        SharedLibraryFile shared (file);
        readWhenItHeld (shared, c.base);
        file.deleteFile();

        if (juce::String (c.onDisk).isNotEmpty())
            writeFile (file, imageOf (records (c.onDisk)));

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
    const auto file = folder.getChildFile ("shared.m_l");
    const auto path = file.getFullPathName();
    SharedLibraryFile shared (file);
    readWhenItHeld (shared, "PQ");
    writeFile (file, imageOf (records ("PQY")));

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (chmod (path.toRawUTF8(), 0), 0);

    // As root, whom modes do not stop, the test acts as "nobody" meanwhile.
    const bool droppedRoot = geteuid() == 0 && seteuid (65534) == 0;
    bool wrote = true;

    if (geteuid() != 0)
        wrote = shared.write (records ("PQX"));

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

namespace
{
    // A file that cannot be read for its first few reads, as a file that an
    // anti-virus scanner or a backup holds open for a moment on Windows.
    struct BusyFile : SharedLibraryFile
    {
        using SharedLibraryFile::SharedLibraryFile;

        bool loadImage (juce::MemoryBlock& image) override
        {
            if (busyReads > 0)
            {
                --busyReads;
                return false;
            }

            return SharedLibraryFile::loadImage (image);
        }

        int busyReads = 0;
    };
}

// The fault: a default library file that existed but could not be read at
// the moment of the page's write was left as it was (right: it may hold
// another instance's records), and the closing page's changes were gone
// without a trace. The read is tried again, as the safe replace tries its
// rename again, before the write gives up.
TEST (SharedLibraryFile, AFileUnreadableForAMomentNoLongerLosesTheWritersChanges)
{
    testing_support::freshSettingsFolder();
    BusyFile shared (LibraryFile::defaultLibraryFile());
    readWhenItHeld (shared, "PQ");
    writeFile (shared.getFile(), imageOf (records ("PQY")));

    shared.busyReads = 2;
    EXPECT_TRUE (shared.write (records ("PQX")));
    EXPECT_EQ (lettersOfFile (shared.getFile()), juce::String ("PQYX"));

    // The page's read when it is built is tried again the same way.
    juce::MemoryBlock read;
    shared.busyReads = 2;
    EXPECT_TRUE (shared.read (read));
    EXPECT_EQ (letters (read), juce::String ("PQYX"));

    // A file that stays unreadable is still not replaced.
    shared.busyReads = 1000;
    EXPECT_FALSE (shared.write (records ("PQYXZ")));
    EXPECT_EQ (lettersOfFile (shared.getFile()), juce::String ("PQYX"));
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

    // Starts the library writer with args; false when it could not start.
    bool startWriter (juce::ChildProcess& writer, const juce::StringArray& args)
    {
        juce::StringArray command { writerProgram().getFullPathName() };
        command.addArray (args);
        return writer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    }

    // Reads the line a writer says when it got where a test waits for it
    // (the read waits until it has every byte it asks for, or the end).
    juce::String saidBy (juce::ChildProcess& writer, const juce::String& expected)
    {
        std::vector<char> said ((size_t) expected.length() + 2, 0);
        writer.readProcessOutput (said.data(), expected.length() + 1);
        return juce::String (said.data()).trimEnd();
    }

    juce::String namesOf (const juce::File& file)
    {
        return namesInLibraryFile (file).joinIntoString (" | ");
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
        ASSERT_TRUE (startWriter (*writers.add (new juce::ChildProcess()), { "add", tag, juce::String (rounds) }));

    // A look at the file, without the lock, as any program of the user may
    // take one, between short waits for the writers.
    int looks = 0, broken = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    for (auto* running = writers.getFirst(); running != nullptr && juce::Time::getMillisecondCounter() < deadline;)
    {
        ++looks;
        broken += isWholeLibraryFile (file) ? 0 : 1;

        if (running->waitForProcessToFinish (3))
        {
            const auto next = std::find_if (writers.begin(), writers.end(), [] (auto* w) { return w->isRunning(); });
            running = next != writers.end() ? *next : nullptr;
        }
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

// The fault: two instances in two hosts that both added the same program
// (each read the file before the other wrote) left two copies of it.
TEST (LibraryWriters, TwoProcessesThatAddTheSameProgramNoLongerLeaveTwoRecords)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();
    writeFile (file, imageOf (joinRecords ({ makeRecord ("First", 1, 1) })));

    testing_support::ProcessGate gate;
    ASSERT_TRUE (gate.isClosed());
    juce::ChildProcess one, two;

    // Both read the file, add the program and wait at the gate.
    for (auto* writer : { &one, &two })
    {
        ASSERT_TRUE (startWriter (*writer, { "page", "Same", gate.getName() }));
        ASSERT_EQ (saidBy (*writer, "read"), "read");
    }

    gate.open();

    for (auto* writer : { &one, &two })
    {
        ASSERT_TRUE (writer->waitForProcessToFinish (30000));
        EXPECT_EQ (writer->getExitCode(), 0u) << writer->readAllProcessOutput();
    }

    EXPECT_TRUE (isWholeLibraryFile (file));
    EXPECT_EQ (namesOf (file), juce::String ("First | Same 0"));
}

namespace
{
    // The file holds "First"; this process's page read it and added a record;
    // then a holder process took the lock, read the file and built its image
    // with "Holder" appended, which it writes, still holding the lock, when
    // the gate opens.
    struct PageBesideASlowHolder
    {
        juce::File file { LibraryFile::defaultLibraryFile() };
        SharedLibraryFile shared { file };
        juce::MemoryBlock library;
        testing_support::ProcessGate gate;
        juce::ChildProcess holder;

        ::testing::AssertionResult start (const juce::String& added)
        {
            testing_support::freshSettingsFolder();
            writeFile (file, imageOf (joinRecords ({ makeRecord ("First", 1, 1) })));

            if (! shared.read (library) || ! gate.isClosed())
                return ::testing::AssertionFailure() << "no file or no gate";

            library.append (writerRecord (added, 0).getData(), 256);

            if (! startWriter (holder, { "hold", gate.getName() }))
                return ::testing::AssertionFailure() << "the holder did not start";

            // Said once it holds the lock.
            if (const auto said = saidBy (holder, "held"); said != "held")
                return ::testing::AssertionFailure() << "the holder said " << said;

            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult holderWrote()
        {
            gate.open();

            if (! holder.waitForProcessToFinish (30000) || holder.getExitCode() != 0)
                return ::testing::AssertionFailure() << holder.readAllProcessOutput();

            return ::testing::AssertionSuccess();
        }
    };
}

// While another process holds the lock, a write waits for it, then goes on
// from what the holder left: it comes after the holder's write and takes it in.
TEST (LibraryWriters, OthersWaitWhileOneProcessHoldsTheLock)
{
    PageBesideASlowHolder test;
    ASSERT_TRUE (test.start ("Waiting"));

    // Held by the other process: not to be had, not even by this process's other objects.
    EXPECT_FALSE (SharedLibraryFile::Lock (test.file, 0).isHeld());

    bool wrote = false;
    std::thread waiting ([&] { wrote = test.shared.write (test.library, 60000); });
    const auto holderWrote = test.holderWrote();
    waiting.join();

    ASSERT_TRUE (holderWrote);
    EXPECT_TRUE (wrote);
    EXPECT_EQ (namesOf (test.file), juce::String ("First | Holder | Waiting 0"));
}

// The timed-out branch: a write that cannot have the lock within its time
// writes without it, and the file is whole. What that costs (see
// SharedLibraryFile::Lock): a holder that is slow, not hung, renames its own
// image, made from the file before this write, over it afterwards, and this
// write's records are gone.
TEST (LibraryWriters, AWriteThatCannotHaveTheLockWritesWithoutItAfterItsTime)
{
    PageBesideASlowHolder test;
    ASSERT_TRUE (test.start ("Late"));

    // It waited its time for the lock (a loaded machine only makes that longer).
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (test.shared.write (test.library, 1500));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_TRUE (isWholeLibraryFile (test.file));
    EXPECT_EQ (namesOf (test.file), juce::String ("First | Late 0"));

    ASSERT_TRUE (test.holderWrote());
    EXPECT_EQ (namesOf (test.file), juce::String ("First | Holder"));
}

// A process that ends while it holds the lock (a host that crashes while the
// library is written) does not keep the others out.
TEST (LibraryWriters, AProcessThatDiesHoldingTheLockDoesNotKeepOthersOut)
{
    testing_support::freshSettingsFolder();
    const auto file = LibraryFile::defaultLibraryFile();

    juce::ChildProcess holder;
    ASSERT_TRUE (startWriter (holder, { "hold" }));
    ASSERT_EQ (saidBy (holder, "held"), "held");
    EXPECT_FALSE (SharedLibraryFile::Lock (file, 0).isHeld());   // the other process has it

    ASSERT_TRUE (holder.kill());
    ASSERT_TRUE (holder.waitForProcessToFinish (5000));

    // The system let it go with the process: at once, without a wait.
    EXPECT_TRUE (SharedLibraryFile::Lock (file, 0).isHeld());
}
