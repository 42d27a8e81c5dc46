#include "pages/QelCont.h"

using namespace juce;

QelCont::QelCont (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    ignoreUnused (processor);
}

QelCont::~QelCont() = default;

void QelCont::invalidateValue() {}

void QelCont::setDisplayedValue (int value, const String&)
{
    displayedValue = value;
}
