#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain white 600 x 400 component that holds nothing.
class BankFolder : public juce::Component
{
public:
    BankFolder();
    ~BankFolder() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankFolder)
};
