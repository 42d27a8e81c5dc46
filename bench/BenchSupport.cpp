/*
 * Provides the helpers the benchmark programs share: a constructor and destructor pair that points
 * HOME at a fresh temporary folder and deletes it again, a timing loop, a row printer, and a
 * replaced global operator new that counts allocations while the calling thread's flag is on.
 */
#include "BenchSupport.h"
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace bench
{
    // Per thread, so allocations made by other threads are never counted.
    thread_local bool AllocationCounter::counting = false;
    std::atomic<long long> AllocationCounter::count { 0 };

    TemporaryHome::TemporaryHome()
    {
        std::string pattern = "/tmp/vantorel-bench-home-XXXXXX";

        // mkdtemp rewrites the XXXXXX in place, so the string's buffer must be writable.
        if (const char* made = mkdtemp (pattern.data()))
        {
            setenv ("HOME", made, 1);
            unsetenv ("XDG_CONFIG_HOME");
            unsetenv ("XDG_DATA_HOME");
            unsetenv ("XDG_CACHE_HOME");
            home = juce::File (made);
        }
        else
        {
            std::fprintf (stderr, "cannot make a temporary HOME\n");
            std::exit (2);
        }
    }

    TemporaryHome::~TemporaryHome()
    {
        home.deleteRecursively();
    }

    double secondsPerCall (const std::function<void()>& fn, double minSeconds, int minCalls)
    {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        long long calls = 0;
        double elapsed = 0.0;

        // The loop always runs fn at least once, so calls is never zero at the division. With the
        // defaults and a 0.2 s fn it stops after 10 calls, at 2.0 s, and returns 0.2.
        do
        {
            fn();
            ++calls;
            elapsed = std::chrono::duration<double> (clock::now() - start).count();
        }
        while (elapsed < minSeconds || calls < minCalls);

        return elapsed / (double) calls;
    }

    void printRow (const char* what, double seconds, double budgetSeconds)
    {
        std::printf ("%-58s %12.3f us   %8.4f %% of %.1f ms\n", what, seconds * 1e6,
                     100.0 * seconds / budgetSeconds, budgetSeconds * 1e3);
    }
}

// The replaced global allocator: counts while AllocationCounter is on.
void* operator new (std::size_t size)
{
    if (bench::AllocationCounter::counting)
        bench::AllocationCounter::count.fetch_add (1, std::memory_order_relaxed);

    // A zero-byte request still gets one byte, so a non-null pointer comes back.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Array new goes through the counting new, and every delete frees with free to match malloc.
void* operator new[] (std::size_t size)                { return operator new (size); }
void operator delete (void* p) noexcept                { std::free (p); }
void operator delete[] (void* p) noexcept              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
