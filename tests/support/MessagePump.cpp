/*
 * Drives JUCE's message queue by hand from a test. pumpUntil is the only loop, dispatching pending
 * messages until the condition holds or the time runs out. pumpMessages and pumpPostedMessages are
 * built on it.
 */
#include "support/MessagePump.h"
#include <memory>

namespace juce
{
    // JUCE's own dispatcher of one batch of pending messages (Linux event loop).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
    void pumpMessages (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        for (;;)
        {
            if (condition())
                return true;

            if (juce::Time::getMillisecondCounter() >= end)
                return condition();

            // When the dispatcher reports that nothing was dispatched, the one-millisecond sleep
            // keeps the loop from spinning at full speed.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
    }

    void pumpPostedMessages()
    {
        auto reached = std::make_shared<bool> (false);
        // A message posted now runs after everything posted before it, so its flag being set shows
        // the queue has been worked up to this point.
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        pumpUntil ([reached] { return *reached; }, 60000);
    }
}
