#pragma once

#include "editor/GlbCont.h"
#include "editor/Global_Listener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The synthesizer's global settings panel on the MIDI setup page: twelve
// controls (knobs, switches, value lists) over a background drawn once per
// size, and a close box that tells the listeners (code 2222). The panel never
// closes itself: its owner deletes it after the click has returned.
//
// Message thread only.
class Global_Container : public juce::Component
{
public:
    static constexpr int numControls = 40;
    static constexpr int closeCode = 2222;

    explicit Global_Container (MidiCntrState* state);
    ~Global_Container() override;

    // Listeners are kept under the panel's lock; one is added once.
    void addListener (Global_Listener* listener);
    void removeListener (Global_Listener* listener);

    // The control of global setting globalIndex (0 to 39), or null when the
    // panel has none for it.
    GlbCont* getControl (int globalIndex) const;

    // The twelve set-up controls in the order the panel sets them up.
    static const int setupOrder[GlbCont::numGlobalRows];

    // The close box in panel coordinates: w - 27 < x < w - 10 and 9 <= y <= 24.
    bool isInCloseBox (int x, int y) const noexcept;

    const juce::Image& getBackground() const noexcept  { return background; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void renderBackground();

    juce::Array<Global_Listener*> listeners;
    juce::CriticalSection listenerLock;
    MidiCntrState* state;
    juce::OwnedArray<GlbCont> controls;
    juce::Image closeImage;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Global_Container)
};
