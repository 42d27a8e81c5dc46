#include "library/BankComp.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

BankComp::BankComp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    okButton = std::make_unique<QelBut> ("OK", 0, QelButStyle::barButton);
    addChildComponent (*okButton);
    okButton->setup (0, 0, 70, 18, true);

    useLoadedDataSwitch = std::make_unique<SwitchLED> ("Use Loaded Data", 10.0f);
    addChildComponent (*useLoadedDataSwitch);

    grid = std::make_unique<QelGrid> (processor->getState());
    addChildComponent (*grid);
    grid->setContent (0, 0);
}

BankComp::~BankComp()
{
    grid.reset();
    useLoadedDataSwitch.reset();
    okButton.reset();
}

void BankComp::layoutPage (int width, int height)
{
    setBounds (0, 23, width, height);
    repaint();
}
