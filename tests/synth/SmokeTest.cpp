#include <gtest/gtest.h>
#include "synth/RavlexAudioProcessor.h"

TEST (Smoke, ProcessorConstructs)
{
    RavlexAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 128);
}
