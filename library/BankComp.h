#pragma once

#include "editor/QelBut.h"
#include "editor/SwitchLED.h"
#include "library/QelGrid.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;

// The bank page. Not built yet: for now an empty overlay that holds the
// children the main component reaches (its "OK" button, the "Use Loaded Data"
// switch and the program grid, none of them shown) and takes the bounds of its
// layout.
class BankComp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    explicit BankComp (RavlexAudioProcessor& processor);
    ~BankComp() override;

    void layoutPage (int width, int height);

    std::unique_ptr<QelBut> okButton;
    std::unique_ptr<SwitchLED> useLoadedDataSwitch;
    std::unique_ptr<QelGrid> grid;

    // What the main component does after the page's change message (BankPageCommand).
    int pendingCommand = 0;

private:
    RavlexAudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
