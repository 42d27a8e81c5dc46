// Cost of the librarian with a large library: 10,000 programs in the default
// library file, read when the library page is built; the category filter;
// scrolling the list by one row (the list's repaint only); saving the library
// file; the merging save of the default library when the page goes, after
// another instance wrote it; and importing the same file (with its duplicate
// test). Each figure stands beside a baseline of the bare work in the same
// process: reading or safely replacing the file, one pass over the records,
// and filling the list's area with its background.
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "library/LibClass.h"
#include "library/ProgramLibrary.h"
#include "library/SharedLibraryFile.h"
#include "support/TestHome.h"
#include "synth/DSI_Program.h"
#include "synth/RavlexAudioProcessor.h"
#include <chrono>
#include <cstdio>

namespace
{
    using namespace juce;

    constexpr int numPrograms = 10000;
    constexpr double actionBudget = 0.100;   // a click the user waits for
    constexpr double frameBudget = 0.0167;   // one frame at 60 Hz

    MemoryBlock makeRecords()
    {
        MemoryBlock records ((size_t) numPrograms * 256, true);
        auto* bytes = static_cast<uint8*> (records.getData());
        Random random (4711);

        for (int i = 0; i < numPrograms; ++i)
        {
            auto* record = bytes + (size_t) i * 256;

            for (int b = 0; b < 256; ++b)
                record[b] = (uint8) random.nextInt (128);

            record[117] = (uint8) (i % 26);
            DSI_Program::writeName (record, "Program " + String (i + 1));
        }

        return records;
    }

    void printFile (const char* what, const File& file)
    {
        std::printf ("  %s: %s, %lld bytes\n", what, file.getFileName().toRawUTF8(), (long long) file.getSize());
    }
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI juce;

    std::printf ("Vantorel librarian with %d programs\n\n", numPrograms);

    const auto records = makeRecords();
    const auto image = LibraryFile::buildImage (records.getData(), numPrograms);
    const auto file = LibraryFile::defaultLibraryFile();
    FileMan::replaceFileSafely (file, image.getData(), image.getSize());
    printFile ("default library", file);

    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());

    // Loading: the page reads the default library when the window first shows it.
    const double readBaseline = bench::secondsPerCall ([&]
    {
        MemoryBlock block;
        file.loadFileAsData (block);
    }, 0.5, 20);

    // The page itself, empty (a page that goes writes nothing while empty).
    const double build = bench::secondsPerCall ([&]
    {
        LibClass empty (processor);
        empty.setBounds (0, 50, 1000, 528);
    }, 0.5, 10);

    auto page = std::make_unique<LibClass> (processor);
    page->setBounds (0, 50, 1000, 528);

    const double load = bench::secondsPerCall ([&] { page->loadDefaultLibrary(); }, 1.0, 10);

    std::printf ("\nloading (%d records in the list)\n", page->getList().getNumRecords());
    bench::printRow ("baseline: read the library file", readBaseline, actionBudget);
    bench::printRow ("build the empty library page", build, actionBudget);
    bench::printRow ("load the default library (read, rows, counters)", load, actionBudget);
    std::printf ("  load = %.1f x read baseline\n", load / readBaseline);

    // Filtering by a category and back.
    auto& list = page->getList();
    int category = 0;

    const double passBaseline = bench::secondsPerCall ([&]
    {
        const auto* data = static_cast<const uint8*> (list.getLibraryData().getData());
        volatile int hits = 0;

        for (int i = 0; i < list.getNumRecords(); ++i)
            hits = hits + (data[(size_t) i * 256 + 117] == 5 ? 1 : 0);
    }, 0.5, 100);

    const double filter = bench::secondsPerCall ([&]
    {
        page->categoryChosen (category);
        category = (category + 1) % 26;
    }, 0.5, 100);

    const double listAll = bench::secondsPerCall ([&] { page->categoryChosen (26); }, 0.5, 100);

    page->categoryChosen (5);
    std::printf ("\nfiltering (category 5: %d rows)\n", list.getNumRows());
    bench::printRow ("baseline: one pass over the category bytes", passBaseline, actionBudget);
    bench::printRow ("choose a category (rows, counters, buttons)", filter, actionBudget);
    bench::printRow ("LIST ALL", listAll, actionBudget);
    std::printf ("  filter = %.1f x pass baseline\n", filter / passBaseline);

    // Scrolling by one row: the list's repaint only.
    page->categoryChosen (26);
    Image canvas (Image::ARGB, list.getWidth(), list.getHeight(), true);
    const int lastTop = list.getNumRows() - list.getRowsThatFit();
    int top = 0;

    const double fillBaseline = bench::secondsPerCall ([&]
    {
        Graphics g (canvas);
        g.fillAll (Colour (0xff373535));
    }, 0.5, 200);

    const double scroll = bench::secondsPerCall ([&]
    {
        top = top < lastTop ? top + 1 : 0;
        list.setTopRow (top);
        Graphics g (canvas);
        list.paintEntireComponent (g, false);
    }, 1.0, 200);

    std::printf ("\nscrolling (%d x %d list, %d rows shown)\n", list.getWidth(), list.getHeight(), list.getRowsThatFit());
    bench::printRow ("baseline: fill the list's area", fillBaseline, frameBudget);
    bench::printRow ("one row down and repaint the list", scroll, frameBudget);
    std::printf ("  scroll = %.1f x fill baseline\n", scroll / fillBaseline);

    // Saving, as SAVE does it.
    const auto saved = FileMan::settingsFolder().getChildFile ("saved.m_l");

    const double writeBaseline = bench::secondsPerCall ([&]
    {
        FileMan::replaceFileSafely (saved, image.getData(), image.getSize());
    }, 1.0, 10);

    const double save = bench::secondsPerCall ([&] { list.saveLibraryTo (saved); }, 1.0, 10);

    std::printf ("\nsaving\n");
    printFile ("library file", saved);
    bench::printRow ("baseline: replace the file safely with the same bytes", writeBaseline, actionBudget);
    bench::printRow ("save the library", save, actionBudget);
    std::printf ("  save = %.2f x replace baseline\n", save / writeBaseline);

    // The merging save of the page's end: since the page read the default
    // library, another instance removed one record and added one, and this
    // page did the same. Each save starts from that state again (untimed).
    // A page that put its library in a new order (an import that replaced it)
    // pairs no record with the base's: every record is counted. A save that
    // LOAD's question asks for, made after LOAD read the file and before the
    // page takes its records, also takes what it removed from the file out of
    // the records LOAD read.
    const auto defaultFile = LibraryFile::defaultLibraryFile();
    const auto recordAt = [&] (int i) { return static_cast<const char*> (records.getData()) + (size_t) i * 256; };
    const auto newRecord = [&] (const char* name)
    {
        MemoryBlock record (recordAt (0), 256);
        DSI_Program::writeName (static_cast<uint8*> (record.getData()), name);
        return record;
    };

    MemoryBlock othersFile (recordAt (1), (size_t) (numPrograms - 1) * 256);
    othersFile.append (newRecord ("Another's").getData(), 256);
    const auto othersImage = LibraryFile::buildImage (othersFile.getData(), numPrograms);

    MemoryBlock pages (recordAt (0), 256);
    pages.append (recordAt (2), (size_t) (numPrograms - 2) * 256);
    pages.append (newRecord ("Mine").getData(), 256);

    MemoryBlock reordered;

    for (int i = numPrograms; --i >= 0;)
        if (i != 1)
            reordered.append (recordAt (i), 256);

    reordered.append (newRecord ("Mine").getData(), 256);

    const auto merged = SharedLibraryFile::merge (othersFile, records, pages);
    const auto mergedImage = LibraryFile::buildImage (merged.getData(), (int) (merged.getSize() / 256));

    bool allMerged = true;

    // Each merging save is timed beside a safe replace of the merged bytes,
    // one after the other, so that a change in the machine's load while the
    // figures are taken weighs on both alike.
    struct Timed
    {
        double mergingSave = 0.0, replaceBaseline = 0.0;
    };

    const auto mergingSave = [&] (const MemoryBlock& pageLibrary, bool afterLoadRead)
    {
        using clock = std::chrono::steady_clock;
        const auto secondsSince = [] (clock::time_point start) { return std::chrono::duration<double> (clock::now() - start).count(); };

        SharedLibraryFile shared (defaultFile);
        Timed total;
        int saves = 0;

        while (saves < 10 || total.mergingSave < 1.0)
        {
            // The page read the file as it was; then the other instance wrote.
            MemoryBlock read;
            FileMan::replaceFileSafely (defaultFile, image.getData(), image.getSize());
            shared.read (read);
            FileMan::replaceFileSafely (defaultFile, othersImage.getData(), othersImage.getSize());

            if (afterLoadRead)
                shared.peek (read);

            auto start = clock::now();
            allMerged = shared.write (pageLibrary) && allMerged;
            total.mergingSave += secondsSince (start);

            start = clock::now();
            FileMan::replaceFileSafely (defaultFile, mergedImage.getData(), mergedImage.getSize());
            total.replaceBaseline += secondsSince (start);
            ++saves;

            // The same records either way: the file's, less one, plus the page's new one.
            allMerged = allMerged && shared.getBase() == merged;
        }

        return Timed { total.mergingSave / saves, total.replaceBaseline / saves };
    };

    const auto merging = mergingSave (pages, false);
    const auto mergingReordered = mergingSave (reordered, false);
    const auto mergingAfterLoad = mergingSave (pages, true);

    std::printf ("\nmerging save of the default library (%d records; the file changed by another instance)%s\n",
                 (int) (merged.getSize() / 256), allMerged ? "" : " FAILED");
    printFile ("default library", defaultFile);
    bench::printRow ("baseline: replace the file safely with the merged bytes", merging.replaceBaseline, actionBudget);
    bench::printRow ("merging save (lock, read, merge, safe replace)", merging.mergingSave, actionBudget);
    bench::printRow ("merging save, the page's library in a new order", mergingReordered.mergingSave, actionBudget);
    bench::printRow ("merging save after LOAD read the file", mergingAfterLoad.mergingSave, actionBudget);
    std::printf ("  merging save = %.2f x replace baseline (new order: %.2f x its baseline; after LOAD read the file: %.2f x its baseline)\n",
                 merging.mergingSave / merging.replaceBaseline,
                 mergingReordered.mergingSave / mergingReordered.replaceBaseline,
                 mergingAfterLoad.mergingSave / mergingAfterLoad.replaceBaseline);

    // Importing the same file: every record against the others.
    const double import = bench::secondsPerCall ([&] { list.fillStagingFromBlock (image, LibraryFile::markerSize); }, 0.5, 10);

    std::printf ("\nimporting (%d staged)\n", list.getNumStaged());
    bench::printRow ("stage a library file (duplicate test)", import, actionBudget);
    std::printf ("  import = %.1f x read baseline\n", import / readBaseline);

    page.reset();
    testing_support::removeLibraryLockFile (defaultFile);
    return 0;
}
