// Cost of the plug-in's files and host state: processor start-up and
// shut-down with the settings, port and bank data files present, and the
// host's getStateInformation / setStateInformation, each as a share of a 5 ms
// budget and beside a baseline of the bare file or memory work. The bank data
// file is watched (inotify) to show that each start-up reads it once and each
// shut-down writes it once.
#include "BenchSupport.h"
#include "support/NoMidiBackend.h"
#include "synth/RavlexAudioProcessor.h"
#include "synth/FileMan.h"
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
    using namespace juce;


    constexpr double budget = 0.005;

    // Counts the openings of the bank data file for reading and the times a new
    // one is put in place.
    class BankFileWatch
    {
    public:
        BankFileWatch()
        {
            fd = inotify_init1 (IN_NONBLOCK);
            inotify_add_watch (fd, FileMan::settingsFolder().getFullPathName().toRawUTF8(),
                               IN_OPEN | IN_MOVED_TO | IN_CLOSE_WRITE);
        }

        ~BankFileWatch() { close (fd); }

        void count (int& reads, int& writes)
        {
            alignas (inotify_event) char buffer[16384];
            const auto name = FileMan::bankDataFile().getFileName();

            for (;;)
            {
                const auto length = read (fd, buffer, sizeof (buffer));

                if (length <= 0)
                    return;

                for (ssize_t at = 0; at < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                    at += (ssize_t) sizeof (inotify_event) + event->len;

                    const bool isBankFile = event->len > 0 && name == String (event->name);

                    // A replacement arrives by renaming a temporary file over it.
                    if ((event->mask & IN_MOVED_TO) != 0 && isBankFile)
                        ++writes;
                    else if ((event->mask & IN_OPEN) != 0 && isBankFile)
                        ++reads;
                    else if ((event->mask & IN_CLOSE_WRITE) != 0 && isBankFile)
                        ++writes;   // written in place (never by the plug-in)
                }
            }
        }

    private:
        int fd = -1;
    };
}

int main()
{
    bench::TemporaryHome home;
    ScopedJuceInitialiser_GUI juce;

    std::printf ("Vantorel files and host state (budget %.1f ms)\n\n", budget * 1e3);

    // A first run leaves the three files behind, as after any session.
    {
        RavlexAudioProcessor first (std::make_unique<testing_support::NoMidiBackend>());
    }

    const auto dataFile = FileMan::bankDataFile();
    std::printf ("files present: %s (%lld bytes), %s (%lld bytes), %s (%lld bytes)\n\n",
                 FileMan::settingsFile().getFileName().toRawUTF8(), (long long) FileMan::settingsFile().getSize(),
                 FileMan::portSettingsFile().getFileName().toRawUTF8(), (long long) FileMan::portSettingsFile().getSize(),
                 dataFile.getFileName().toRawUTF8(), (long long) dataFile.getSize());

    // Baselines: reading the bank data file, and replacing it safely (which
    // waits for the bytes to reach the disk before the rename).
    MemoryBlock image;
    dataFile.loadFileAsData (image);

    const double readBaseline = bench::secondsPerCall ([&]
    {
        MemoryBlock block;
        dataFile.loadFileAsData (block);
    }, 0.5, 20);

    const double writeBaseline = bench::secondsPerCall ([&]
    {
        FileMan::replaceFileSafely (dataFile, image.getData(), image.getSize());
    }, 1.0, 20);

    constexpr int rounds = 50;
    double startUp = 0, shutDown = 0;
    int reads = 0, writes = 0, startReads = 0, startWrites = 0;

    {
        BankFileWatch watch;
        using clock = std::chrono::steady_clock;

        for (int i = 0; i < rounds; ++i)
        {
            auto t0 = clock::now();
            auto processor = std::make_unique<RavlexAudioProcessor> (std::make_unique<testing_support::NoMidiBackend>());
            startUp += std::chrono::duration<double> (clock::now() - t0).count();
            watch.count (startReads, startWrites);

            t0 = clock::now();
            processor.reset();
            shutDown += std::chrono::duration<double> (clock::now() - t0).count();
            watch.count (reads, writes);
        }
    }

    startUp /= rounds;
    shutDown /= rounds;

    bench::printRow ("baseline: read the bank data file", readBaseline, budget);
    bench::printRow ("baseline: replace the bank data file safely", writeBaseline, budget);
    bench::printRow ("processor start-up (settings, ports, bank data read)", startUp, budget);
    bench::printRow ("processor shut-down (settings and bank data written)", shutDown, budget);
    std::printf ("  start-up = %.1f x read baseline, shut-down = %.1f x replace baseline\n",
                 startUp / readBaseline, shutDown / writeBaseline);
    std::printf ("  bank data file per start-up: %.2f reads, %.2f writes; per shut-down: %.2f reads, %.2f writes\n\n",
                 startReads / (double) rounds, startWrites / (double) rounds,
                 reads / (double) rounds, writes / (double) rounds);

    // Host state.
    RavlexAudioProcessor processor (std::make_unique<testing_support::NoMidiBackend>());
    processor.setCurrentProgram (3);

    MemoryBlock chunk;
    processor.getStateInformation (chunk);

    MemoryBlock copy (chunk.getSize());
    const double memoryBaseline = bench::secondsPerCall ([&]
    {
        std::memcpy (copy.getData(), chunk.getData(), chunk.getSize());
    }, 0.5, 1000);

    const double getState = bench::secondsPerCall ([&]
    {
        MemoryBlock out;
        processor.getStateInformation (out);
    }, 0.5, 1000);

    const double setState = bench::secondsPerCall ([&]
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }, 0.5, 1000);

    std::printf ("host state chunk: %d bytes\n", (int) chunk.getSize());
    bench::printRow ("baseline: copy of the chunk", memoryBaseline, budget);
    bench::printRow ("getStateInformation", getState, budget);
    bench::printRow ("setStateInformation", setState, budget);
    std::printf ("  getStateInformation = %.1f x baseline, setStateInformation = %.1f x baseline\n",
                 getState / memoryBaseline, setState / memoryBaseline);
    return 0;
}
