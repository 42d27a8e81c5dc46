#pragma once

#include "editor/QelBut.h"
#include "editor/SwitchLED.h"
#include "library/QelGrid.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class RavlexAudioProcessor;

// The bank page: an overlay over the editor page that shows the synthesizer's
// banks A, B and C as the link state holds them. BANK A, B and C switch the
// synthesizer to that bank at the current program number; the category buttons
// list every program of the three banks with that category; a click on a row
// takes the program into the edit buffer (from the synthesizer, or from the
// loaded data when "Use Loaded Data" is on); a right click sets its category or
// opens the program cell menu. FILE, MIDI and PRESETS and the cell menu are the
// main component's menus: the page leaves a BankPageCommand in pendingCommand
// and sends a change message. "OK" is heard by the main component, which closes
// the page. Message thread only.
class BankComp : public juce::Component,
                 public qelbutChangeListener,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numCategoryButtons = 28;   // 26 categories shown, 2 hidden

    explicit BankComp (RavlexAudioProcessor& processor);
    ~BankComp() override;

    // The width at which every button and the grid still fit between the
    // panel's edges; in a narrower editor the main component draws the page
    // smaller and lays it out for this width.
    static constexpr int neededWidth = 870;

    // Places everything for the editor's width and the height above the
    // keyboard drawer: the panel in design coordinates at the scale of that width,
    // the buttons and the grid in pixels.
    void layoutPage (int width, int height);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void qelbutStateChanged (QelBut* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Acts on the grid's last code for its selected bank and program.
    void handleGridCode();

    juce::Rectangle<int> getPanel() const noexcept    { return panel; }
    QelBut* getBankButton (int bank) const noexcept;
    QelBut* getCategoryButton (int category) const noexcept;

    std::unique_ptr<QelBut> okButton;
    std::unique_ptr<QelBut> bankAButton, bankBButton, bankCButton;
    std::unique_ptr<QelBut> fileButton, midiButton, presetsButton;
    std::unique_ptr<SwitchLED> useLoadedDataSwitch;
    std::unique_ptr<QelGrid> grid;

    // What the main component does after the page's change message (BankPageCommand).
    int pendingCommand = 0;

private:
    QelBut& addBarButton (std::unique_ptr<QelBut>& button, const juce::String& text, int id);

    RavlexAudioProcessor* processor;
    std::array<std::unique_ptr<QelBut>, numCategoryButtons> categoryButtons;
    juce::Rectangle<int> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankComp)
};
