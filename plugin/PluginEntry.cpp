#include "synth/RavlexAudioProcessor.h"

// JUCE's client wrappers create the plug-in through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RavlexAudioProcessor();
}
