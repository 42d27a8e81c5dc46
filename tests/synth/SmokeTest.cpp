/*
 * Checks that a processor builds with 128 programs, and that a task posted with callAsync runs
 * within a two-second message pump.
 */
#include <gtest/gtest.h>
#include "synth/RavlexAudioProcessor.h"

TEST (Smoke, ProcessorConstructs)
{
    RavlexAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 128);
}

#include "support/MessagePump.h"

TEST (Smoke, MessagesAreDispatched)
{
    bool called = false;
    juce::MessageManager::callAsync ([&] { called = true; });
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return called; }, 2000));
}
