#include "pages/FlashPanel.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

FlashPanel::FlashPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    ignoreUnused (processor);
    setSize (1148, 700);
}

FlashPanel::~FlashPanel() = default;

void FlashPanel::refreshShownGroup() {}

void FlashPanel::showGroup (int, int) {}

void FlashPanel::setControlValue (QelCont* control, int value)
{
    if (control != nullptr)
        control->setDisplayedValue (value, {});
}

void FlashPanel::setControlsShowing (bool) {}
