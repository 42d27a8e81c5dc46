#include "synth/WakeSemaphore.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <ctime>
 #include <semaphore.h>
#endif

#if JUCE_WINDOWS

struct WakeSemaphore::Native
{
    Native()  : handle (CreateSemaphoreW (nullptr, 0, LONG_MAX, nullptr)) {}
    ~Native() { if (handle != nullptr) CloseHandle (handle); }

    HANDLE handle;
};

void WakeSemaphore::post() noexcept
{
    if (native->handle != nullptr)
        ReleaseSemaphore (native->handle, 1, nullptr);
}

bool WakeSemaphore::wait (int timeoutMs) noexcept
{
    if (native->handle == nullptr)
    {
        // No semaphore to be had: look again after a short while.
        Sleep ((DWORD) juce::jlimit (1, 10, timeoutMs));
        return false;
    }

    return WaitForSingleObject (native->handle, (DWORD) juce::jmax (0, timeoutMs)) == WAIT_OBJECT_0;
}

#else

namespace
{
    // The monotonic clock where the C library can wait on it, so that a change
    // of the wall clock does not stretch a wait.
   #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 30))
    constexpr clockid_t deadlineClock = CLOCK_MONOTONIC;

    int waitUntil (sem_t& semaphore, const timespec& deadline)
    {
        return sem_clockwait (&semaphore, deadlineClock, &deadline);
    }
   #else
    constexpr clockid_t deadlineClock = CLOCK_REALTIME;

    int waitUntil (sem_t& semaphore, const timespec& deadline)
    {
        return sem_timedwait (&semaphore, &deadline);
    }
   #endif
}

struct WakeSemaphore::Native
{
    Native()  : made (sem_init (&semaphore, 0, 0) == 0) {}
    ~Native() { if (made) sem_destroy (&semaphore); }

    sem_t semaphore;
    bool made;
};

void WakeSemaphore::post() noexcept
{
    if (native->made)
        sem_post (&native->semaphore);
}

bool WakeSemaphore::wait (int timeoutMs) noexcept
{
    if (! native->made)
    {
        // No semaphore to be had (sem_init refused): look again after a short while.
        juce::Thread::sleep (juce::jlimit (1, 10, timeoutMs));
        return false;
    }

    timespec deadline {};
    clock_gettime (deadlineClock, &deadline);
    const auto ms = juce::jmax (0, timeoutMs);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long) (ms % 1000) * 1000000L;

    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }

    // An absolute deadline: a wait interrupted by a signal goes on where it was.
    for (;;)
    {
        const int result = waitUntil (native->semaphore, deadline);

        if (result == 0)
            return true;

        if (errno != EINTR)
            return false;
    }
}

#endif

WakeSemaphore::WakeSemaphore() : native (std::make_unique<Native>()) {}
WakeSemaphore::~WakeSemaphore() = default;
