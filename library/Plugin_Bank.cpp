#include "library/Plugin_Bank.h"

using namespace juce;

Plugin_Bank::Plugin_Bank (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse), presetList (processorToUse)
{
    ignoreUnused (processor);
    addChildComponent (presetList);
}

Plugin_Bank::~Plugin_Bank() = default;
