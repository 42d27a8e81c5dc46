#pragma once

#include "library/CatListener.h"
#include "library/KvBut.h"
#include "library/SimpleLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The category filter of the library page: 27 buttons, one per category
// (0 to 25, captions in capitals, "-----" for "- Not Assigned -") and LIST ALL
// (26), each with a counter below it that the page fills. A button's press
// tells every CatListener its index, after the mouse handler has returned.
class CatContainer : public juce::Component,
                     public juce::ChangeListener
{
public:
    static constexpr int numButtons = 27;
    static constexpr int listAll = 26;

    CatContainer();
    ~CatContainer() override;

    // Places the buttons in rows of four, 110 apart and 46 down, LIST ALL at
    // (330, 276), each counter 18 pixels below its button.
    void layoutButtons();

    void addListener (CatListener* listener);

    KvBut* getButton (int index) const noexcept        { return buttons[index]; }
    SimpleLabel* getCounter (int index) const noexcept { return counters[index]; }

    // The caption of button index.
    static juce::String captionFor (int index);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::OwnedArray<KvBut> buttons;
    juce::OwnedArray<SimpleLabel> counters;
    juce::Array<CatListener*> listeners;
    juce::CriticalSection listenerLock;
    juce::Colour background { 0xff373535 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatContainer)
};
