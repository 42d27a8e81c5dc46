#include "editor/MIDI_Setup.h"

using namespace juce;

MIDI_Setup::MIDI_Setup (MidiCntrState* stateToUse)
    : state (stateToUse)
{
    ignoreUnused (state);
    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup() = default;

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
