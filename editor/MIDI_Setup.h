#pragma once

#include "editor/Global_Container.h"
#include "editor/QelLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The MIDI setup page. Not built yet: for now an empty overlay that keeps the
// port lists, the selection and the open flags the main component gives it,
// holds the status label the main component writes, and takes the bounds of
// its layout.
class MIDI_Setup : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    explicit MIDI_Setup (MidiCntrState* state);
    ~MIDI_Setup() override;

    // Each list becomes "NONE" followed by the given device names.
    void setPortLists (const juce::StringArray& inputDeviceNames, const juce::StringArray& outputDeviceNames);

    // Places the page at (0, 23, w, h) and shows it.
    void layoutPage (int w, int h);

    // The global settings panel while it is open, else null.
    Global_Container* getGlobalPanel() const noexcept   { return globalPanel.get(); }

    // The connection status ("OFF-LINE", "DSI:  MOPHO DSK ON-LINE").
    std::unique_ptr<QelLabel> statusLabel;

    // What the main component does after the page's change message
    // (MidiSetupCommand), with the chosen list position for 300 and 302.
    int pendingCommand = 0;
    int pendingIndex = 0;

    juce::StringArray inputNames, outputNames;
    int selectedInput = 0, selectedOutput = 0;
    bool inputOpen = false, outputOpen = false;

private:
    MidiCntrState* state;
    std::unique_ptr<Global_Container> globalPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
