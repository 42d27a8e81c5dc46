#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Wakes one waiting thread from any thread, the audio thread included: post()
// never waits, takes no lock and allocates nothing (juce::WaitableEvent's
// signal() takes a mutex that its waiting thread also takes). A counting
// semaphore: each post() lets one wait() return, whether it comes before the
// wait or during it. On Windows a kernel semaphore (ReleaseSemaphore never
// blocks); elsewhere a POSIX semaphore (sem_post is lock-free).
class WakeSemaphore
{
public:
    WakeSemaphore();
    ~WakeSemaphore();

    // Any thread, never waits.
    void post() noexcept;

    // Takes one post, waiting up to timeoutMs for it; false when none came.
    bool wait (int timeoutMs) noexcept;

private:
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (WakeSemaphore)
};
