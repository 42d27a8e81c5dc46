#pragma once

#include "library/Plugin_Bank.h"
#include "library/WinMovCan.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;
class Lib_Manager_Win;

// The librarian window's content. Not built yet: for now a plain black
// component with its close button, which the main component listens to.
class Lib_Manager_Comp : public juce::Component
{
public:
    explicit Lib_Manager_Comp (RavlexAudioProcessor& processor);
    ~Lib_Manager_Comp() override;

    void setWindow (Lib_Manager_Win* window) noexcept   { ownerWindow = window; }
    Lib_Manager_Win* getWindow() const noexcept         { return ownerWindow; }

    WinMovCan& getWindowButtons() noexcept              { return windowButtons; }

    // The PRESET BANK page once it has been built, else null.
    Plugin_Bank* getPresetBankPage() const noexcept     { return presetBankPage.get(); }

    void paint (juce::Graphics& g) override;

private:
    RavlexAudioProcessor* processor;
    Lib_Manager_Win* ownerWindow = nullptr;
    WinMovCan windowButtons;
    std::unique_ptr<Plugin_Bank> presetBankPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Comp)
};
