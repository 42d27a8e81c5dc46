#include "pages/SeqClass.h"

using namespace juce;

SeqClass::SeqClass (RavlexAudioProcessor& processorToUse, int track)
    : trackIndex (track), processor (&processorToUse)
{
    ignoreUnused (processor);
}

SeqClass::~SeqClass() = default;

void SeqClass::setStep (int step, int value)
{
    if (isPositiveAndBelow (step, 16))
        stepValues[step] = jlimit (0, 127, value);
}
