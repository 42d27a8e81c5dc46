#include "library/Lib_Manager_Comp.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

Lib_Manager_Comp::Lib_Manager_Comp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    ignoreUnused (processor);
    setOpaque (true);
    addChildComponent (windowButtons);
    setSize (500, 620);
}

Lib_Manager_Comp::~Lib_Manager_Comp() = default;

void Lib_Manager_Comp::paint (Graphics& g)
{
    g.fillAll (Colour (0xff000000));
}
