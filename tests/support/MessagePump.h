#pragma once

#include <juce_events/juce_events.h>
#include <functional>

// Runs the message loop from a test (modal loops are off in this build, so
// JUCE's own runDispatchLoopUntil is not available).
namespace testing_support
{
    // Dispatches messages for the given time.
    void pumpMessages (int milliseconds);

    // Dispatches messages until condition holds or the time is up; returns the condition.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

    // Dispatches every message posted so far (what a click or a change
    // posted has run), and returns once a message posted now has run.
    void pumpPostedMessages();
}
