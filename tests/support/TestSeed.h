#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace testing_support
{
    // The seed of a randomised test: VANTOREL_TEST_SEED when it is set (to run
    // a failure again, or many seeds in turn), else the test's own. A test
    // names the seed it used in its failure messages.
    inline juce::int64 testSeed (juce::int64 fallback)
    {
        if (const char* text = std::getenv ("VANTOREL_TEST_SEED"); text != nullptr && *text != 0)
            return juce::String (text).getLargeIntValue();

        return fallback;
    }
}
