#include "editor/MIDI_Setup.h"

using namespace juce;

MIDI_Setup::MIDI_Setup (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    ignoreUnused (state);

    statusLabel = std::make_unique<QelLabel>();
    statusLabel->setup ("------", "Arial", 13.0f, Justification::centred);
    statusLabel->setBounds (0, 2, 400, 14);
    addAndMakeVisible (*statusLabel);

    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup()
{
    globalPanel.reset();
    statusLabel.reset();
}

void MIDI_Setup::setPortLists (const StringArray& inputDeviceNames, const StringArray& outputDeviceNames)
{
    inputNames = StringArray ("NONE");
    inputNames.addArray (inputDeviceNames);
    outputNames = StringArray ("NONE");
    outputNames.addArray (outputDeviceNames);
}

void MIDI_Setup::layoutPage (int w, int h)
{
    setBounds (0, 23, w, h);
    setVisible (true);
}
