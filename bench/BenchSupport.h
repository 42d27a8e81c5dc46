#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <chrono>
#include <functional>

// Shared by the benchmark programs: a temporary HOME, JUCE's GUI side, a
// clock, and an allocation counter the programs turn on around the code they
// measure.
namespace bench
{
    // Points HOME (and the XDG folders JUCE reads) at a fresh temporary folder,
    // removed again when the returned object goes.
    class TemporaryHome
    {
    public:
        TemporaryHome();
        ~TemporaryHome();
        juce::File folder() const { return home; }

    private:
        juce::File home;
    };

    // Seconds per call of fn, over a run of at least minSeconds.
    double secondsPerCall (const std::function<void()>& fn, double minSeconds = 0.5, int minCalls = 10);

    // Counts calls of the global operator new made by the calling thread
    // between start() and stop().
    struct AllocationCounter
    {
        static thread_local bool counting;
        static std::atomic<long long> count;
        static void start() { count = 0; counting = true; }
        static long long stop() { counting = false; return count.load(); }
    };

    void printRow (const char* what, double seconds, double budgetSeconds);
}
